// The driving camera of a bus level ("Main Camera"). After every frame, once
// the bus has moved, it places itself in one of four views of its target (the
// active bus, set by the roster): a smooth chase view behind the bus, a fixed
// view at the driver's seat, a fixed front view, and an orbit view turned by
// pointer motion. The on-screen camera button steps through the views.
//
// The chase settings are shared: the driving input pulls the chase distance in
// while the brake pedal is held by writing smoothFollowSettings.distance.
#pragma once

#include "engine/engine.h"

// The chase view.
struct CameraSmoothFollowSettings {
    float distance = 10;         // horizontal distance behind the target
    float height = 5;            // height above the target
    float viewHeightRatio = 0.5f;  // the camera looks at height x this above the target
    float heightDamping = 2;     // per second
    float rotationDamping = 3;   // per second
    bool followVelocity = true;  // head along the travel instead of the target's heading
    float velocityDamping = 5;   // per second

    static void describe(sk::StructBuilder<CameraSmoothFollowSettings>& b) {
        b.field("distance", &CameraSmoothFollowSettings::distance)
            .field("height", &CameraSmoothFollowSettings::height)
            .field("viewHeightRatio", &CameraSmoothFollowSettings::viewHeightRatio)
            .field("heightDamping", &CameraSmoothFollowSettings::heightDamping)
            .field("rotationDamping", &CameraSmoothFollowSettings::rotationDamping)
            .field("followVelocity", &CameraSmoothFollowSettings::followVelocity)
            .field("velocityDamping", &CameraSmoothFollowSettings::velocityDamping);
    }
};

// The orbit view.
struct CameraOrbitSettings {
    float distance = 10;
    float horizontalSpeed = 5;    // degrees of yaw per unit of pointer motion
    float verticalSpeed = 2.5f;   // degrees of pitch per unit of pointer motion
    float distanceSpeed = 10;     // per unit of scroll
    float minVerticalAngle = -20;
    float maxVerticalAngle = 80;
    float minDistance = 5;
    float maxDistance = 50;
    float orbitDamping = 4;
    float distanceDamping = 4;

    static void describe(sk::StructBuilder<CameraOrbitSettings>& b) {
        b.field("distance", &CameraOrbitSettings::distance)
            .field("horizontalSpeed", &CameraOrbitSettings::horizontalSpeed)
            .field("verticalSpeed", &CameraOrbitSettings::verticalSpeed)
            .field("distanceSpeed", &CameraOrbitSettings::distanceSpeed)
            .field("minVerticalAngle", &CameraOrbitSettings::minVerticalAngle)
            .field("maxVerticalAngle", &CameraOrbitSettings::maxVerticalAngle)
            .field("minDistance", &CameraOrbitSettings::minDistance)
            .field("maxDistance", &CameraOrbitSettings::maxDistance)
            .field("orbitDamping", &CameraOrbitSettings::orbitDamping)
            .field("distanceDamping", &CameraOrbitSettings::distanceDamping);
    }
};

class VehicleCameraController : public sk::Behaviour {
    SK_TYPE(VehicleCameraController, sk::Behaviour)
public:
    // Values as stored in scene files. The keyboard's view key can step past
    // Front to a value no view handles, which leaves the camera where it is.
    enum class Mode { Fixed = 0, SmoothFollow = 1, MouseOrbit = 2, Front = 3 };

    Mode mode = Mode::SmoothFollow;
    sk::ObjectRef target;               // what the camera follows
    sk::ObjectRef targetFixedPosition;  // pose of the Fixed view
    sk::ObjectRef targetfrontPOS;       // pose of the Front view
    int changeCameraKey = 99;           // C
    CameraOrbitSettings orbitSettings;
    CameraSmoothFollowSettings smoothFollowSettings;

    static void describe(sk::TypeBuilder<VehicleCameraController>& t);

    void onEnable() override;
    void afterFrame() override;

    // The on-screen camera button: SmoothFollow -> Fixed -> Front -> MouseOrbit
    // -> SmoothFollow.
    void CameraButtonClicked();
    // The roster calls this after retargeting.
    void ResetCamera() { ResetSmoothFollow(); }
    // Restarts the chase smoothing from the target's current pose.
    void ResetSmoothFollow();
    // Starts the orbit from the camera's current pose.
    void InitializeMouseOrbit();
    void DoFixedCamera();
    void DoSmoothFollow();
    void DoMouseOrbit();
    void DoFrontCamera();

    // Read-outs of the smoothing state.
    sk::Vec3 smoothVelocity() const { return m_smoothVelocity; }
    float smoothTargetAngle() const { return m_smoothTargetAngle; }
    float orbitDistance() const { return m_orbitDistance; }

private:
    void placeAt(const sk::ObjectRef& pose);

    Mode m_prevMode = Mode::SmoothFollow;
    sk::Vec3 m_smoothLastPos{0};
    sk::Vec3 m_smoothVelocity{0};
    float m_smoothTargetAngle = 0;
    float m_orbitX = 0;
    float m_orbitY = 0;
    float m_orbitDistance = 0;
};

template <>
inline constexpr int sk::enumCount<VehicleCameraController::Mode> = 4;
