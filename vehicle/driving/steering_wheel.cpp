/*
 * Lets the player turn an on-screen wheel by dragging it and reports the turn as steering. The
 * first frame hooks up the pointer events and fixes the centre; press, drag and release then
 * change one shared angle from the pointer's movement around that centre. Each frame an unheld
 * wheel runs back towards zero, the image is turned to match, and the angle goes out as a fraction
 * of its maximum.
 */
#include "vehicle/driving/steering_wheel.h"

#include <algorithm>
#include <cmath>
#include <limits>

using sk::Vec2;

void SteeringWheel::describe(sk::TypeBuilder<SteeringWheel>& t) {
    t.field("UI_Element", &SteeringWheel::UI_Element)
        .field("rectT", &SteeringWheel::rectT)
        .field("centerPoint", &SteeringWheel::centerPoint)
        .field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle)
        .field("wheelReleasedSpeed", &SteeringWheel::wheelReleasedSpeed)
        .field("wheelAngle", &SteeringWheel::wheelAngle)
        .field("wheelPrevAngle", &SteeringWheel::wheelPrevAngle)
        .field("wheelBeingHeld", &SteeringWheel::wheelBeingHeld)
        .field("InputController", &SteeringWheel::InputController);
    // onFirstFrame binds the pointer events to these ops by name, so the strings must match there.
    t.op("PressEvent", &SteeringWheel::PressEvent)
        .op("DragEvent", &SteeringWheel::DragEvent)
        .op("ReleaseEvent", &SteeringWheel::ReleaseEvent);
}

void SteeringWheel::onFirstFrame() {
    sk::Image& image = UI_Element.deref();
    rectT = &image.object().require<sk::UiRect>();

    sk::PointerTrigger& trigger = sk::PointerTrigger::on(image.object());
    trigger.onPointerDown.push_back(sk::bindingTo(*this, "PressEvent"));
    trigger.onDrag.push_back(sk::bindingTo(*this, "DragEvent"));
    trigger.onPointerUp.push_back(sk::bindingTo(*this, "ReleaseEvent"));
    m_trigger = &trigger;

    // Taken once: the wheel turns about this point even as the image rotates.
    const auto corners = rectT->corners();
    // The middle of the bounding box does not depend on the order of the corners.
    Vec2 lo = corners[0], hi = corners[0];
    for (const Vec2& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    centerPoint = (lo + hi) * 0.5f;
}

// Degrees away from straight up, from 0 to 180 and equal on both sides: (1, 0) and (-1, 0) both
// give 90.
float SteeringWheel::pointerAngle(Vec2 position) const {
    const Vec2 d = position - centerPoint;
    const float len = glm::length(d);
    // At the centre there is no direction, and the division below would be by zero.
    if (len < 1e-15f) return 0;
    return std::acos(std::clamp(d.y / len, -1.0f, 1.0f)) * sk::kRad2Deg;
}

Vec2 SteeringWheel::pointerPosition() const { return m_trigger.deref().lastPosition(); }

void SteeringWheel::PressEvent() { press(pointerPosition()); }
void SteeringWheel::DragEvent() { drag(pointerPosition()); }
void SteeringWheel::ReleaseEvent() { release(pointerPosition()); }

void SteeringWheel::press(Vec2 position) {
    wheelBeingHeld = true;
    // Only the reference angle is taken, so touching the wheel does not make it jump.
    wheelPrevAngle = pointerAngle(position);
}

void SteeringWheel::drag(Vec2 position) {
    const float a = pointerAngle(position);
    // The angle from "up" only grows towards the bottom on either side, so on
    // the left half the wheel turns the other way for the same change.
    if (glm::length(position - centerPoint) > kDeadZone) {
        // On the right, 80 to 95 adds 15; on the left, 95 to 80 adds 15 as well, since both are
        // clockwise.
        if (position.x > centerPoint.x)
            wheelAngle += a - wheelPrevAngle;
        else
            wheelAngle -= a - wheelPrevAngle;
    }
    // Lower limit first: a negative maximum from a scene gives a defined value.
    if (wheelAngle < -maximumSteeringAngle)
        wheelAngle = -maximumSteeringAngle;
    else if (wheelAngle > maximumSteeringAngle)
        wheelAngle = maximumSteeringAngle;
    // Updated inside the dead zone too, so movement there is dropped and not added in one jump on
    // leaving it.
    wheelPrevAngle = a;
}

void SteeringWheel::release(Vec2 position) {
    // The last movement counts before the wheel is let go.
    drag(position);
    wheelBeingHeld = false;
}

void SteeringWheel::everyFrame() {
    const float mag = std::fabs(wheelAngle);
    // The relative part is always smaller than the angle itself, so in effect only zero and the
    // tiniest values count as centred. The negated test makes a NaN count as centred too.
    const bool atCentre = !(mag >= std::max(0.000001f * mag, 8 * std::numeric_limits<float>::denorm_min()));
    if (!wheelBeingHeld && !atCentre) {
        const float step = wheelReleasedSpeed * deltaTime();
        // An angle of 5 with a step of 8 goes to 0 and not past it to -3.
        if (step > mag)
            wheelAngle = 0;
        else
            wheelAngle -= wheelAngle > 0 ? step : -step;
    }

    rectT.deref().transform().setLocalEulerAngles(sk::Vec3(0, 0, -wheelAngle));

    if (sk::SceneObject* input = InputController.get())
        input->sendMessage("SetSteerInput", sk::OpArg::ofFloat(wheelAngle / maximumSteeringAngle));
}
