// Cameras. The engine draws the scene through one camera: the enabled camera
// (on an object active in the hierarchy) with the highest depth; between equal
// depths, the one enabled last. A camera looks along its object's +Z.
#pragma once

#include <cstdint>

#include "engine/component.h"

namespace sk {

enum class CameraClear : int { Sky, SolidColor, DepthOnly, Nothing };
template <>
inline constexpr int enumCount<CameraClear> = 4;

inline constexpr std::string_view kMainCameraTag = "MainCamera";
inline constexpr std::string_view kMainCameraName = "Main Camera";

class Camera : public Component {
    SK_TYPE(Camera, Component)
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    float depth = 0;
    CameraClear clear = CameraClear::Sky;
    Color clearColor{0.19f, 0.3f, 0.47f, 1};
    // Layers drawn, one bit per layer.
    uint32_t cullingMask = 0xffffffffu;

    static void describe(TypeBuilder<Camera>& t) {
        t.field("fieldOfView", &Camera::fieldOfView, FieldRange::above(0, 179));
        t.field("nearClip", &Camera::nearClip, FieldRange::above(0));
        t.field("farClip", &Camera::farClip, FieldRange::above(0));
        t.field("depth", &Camera::depth);
        t.field("clear", &Camera::clear);
        t.field("clearColor", &Camera::clearColor);
        t.field("cullingMask", &Camera::cullingMask);
    }

    Camera() = default;
    Camera(const Camera& o) = default;
    ~Camera() override;

    bool drawsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer & 1u); }
    // Increases every time any camera is enabled; orders cameras of equal depth.
    uint64_t enableOrder() const { return enableOrder_; }

    // Keep the list of live cameras that the choice below reads (so the window
    // layer and scripts that ask every physics step do not walk the scene).
    void onEnable() final;
    void onDisable() final;

private:
    uint64_t enableOrder_ = 0;
};

// The camera the scene is drawn through now, or null.
Camera* activeCamera(const Engine& engine);
// The first enabled camera, in scene order, whose object is tagged "MainCamera";
// failing that, the first whose object is named "Main Camera"; or null.
Camera* mainCamera(const Engine& engine);

}  // namespace sk
