// The on-screen steering wheel. Dragging a finger round the wheel image's
// centre turns it (up to maximumSteeringAngle either way, so more than half a
// turn), letting go springs it back to the centre at wheelReleasedSpeed, and
// every frame the image is turned to match and the normalised angle goes to
// the input component as a "SetSteerInput" message.
#pragma once

#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"

class SteeringWheel : public sk::Behaviour {
    SK_TYPE(SteeringWheel, sk::Behaviour)
public:
    sk::Ref<sk::Image> UI_Element;  // the wheel image
    sk::Ref<sk::UiRect> rectT;      // its rectangle, taken on the first frame
    sk::Vec2 centerPoint{0};        // the image's centre on the screen, reference pixels
    float maximumSteeringAngle = 200;
    float wheelReleasedSpeed = 200;  // degrees per second
    float wheelAngle = 0;            // degrees; positive turns right
    float wheelPrevAngle = 0;        // pointer angle at the previous event
    bool wheelBeingHeld = false;
    sk::ObjectRef InputController;   // receives "SetSteerInput"

    // Within this many pixels of the centre a drag does not turn the wheel: the
    // pointer's angle is meaningless there.
    static constexpr float kDeadZone = 20;

    static void describe(sk::TypeBuilder<SteeringWheel>& t);

    void onFirstFrame() override;
    void everyFrame() override;

    float GetAngle() const { return wheelAngle; }
    float GetClampedValue() const { return wheelAngle / maximumSteeringAngle; }

    // Pointer handlers, bound to the image's pointer trigger on the first
    // frame; they read the pointer position from that trigger.
    void PressEvent();
    void DragEvent();
    void ReleaseEvent();
    // The same with the position given.
    void press(sk::Vec2 position);
    void drag(sk::Vec2 position);
    void release(sk::Vec2 position);

    // Degrees (0 to 180) between the screen's up and the direction from the
    // centre to `position`; 0 at the centre itself.
    float pointerAngle(sk::Vec2 position) const;

private:
    sk::Vec2 pointerPosition() const;
    sk::Ref<sk::PointerTrigger> m_trigger;
};
