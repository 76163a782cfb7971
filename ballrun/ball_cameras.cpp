/*
 * Places the main camera once at the ball's anchor and, separately, flies an object by input axes.
 * CamTransformScript copies a position without parenting, so the ball's later movement does not
 * carry the camera along; cameraMove turns first and then moves along its new directions.
 */
#include "ballrun/ball_cameras.h"

#include "engine/input.h"
#include "engine/visual/camera.h"

void CamTransformScript::describe(sk::TypeBuilder<CamTransformScript>& t) {
    t.field("Ball", &CamTransformScript::Ball).field("camPos", &CamTransformScript::camPos);
}

void CamTransformScript::onFirstFrame() {
    sk::log().info("hh");
    sk::Camera* main = sk::mainCamera(engine());
    if (!main) throw sk::MissingReference("no main camera in the scene");
    camPos = main->object().ref();
    const sk::Vec3 anchor = Ball->child(0).transform().position();
    camPos->transform().setPosition(anchor);
    sk::log().print("Ball ", anchor);
}

void cameraMove::describe(sk::TypeBuilder<cameraMove>& t) {
    t.field("rSpeed", &cameraMove::rSpeed)
        .field("mSpeed", &cameraMove::mSpeed)
        .field("X", &cameraMove::X)
        .field("Y", &cameraMove::Y);
}

void cameraMove::everyFrame() {
    const sk::Input& in = engine().input();
    X += in.axis("Mouse X") * rSpeed;
    Y += in.axis("Mouse Y") * rSpeed;
    sk::Transform& t = transform();
    // Rebuilt from both totals each frame instead of turned in small steps, so no roll builds up.
    t.setLocalRotation(sk::angleAxis(X, sk::Vec3(0, 1, 0)) * sk::angleAxis(Y, sk::Vec3(-1, 0, 0)));
    const float dt = deltaTime();
    t.setPosition(t.position() + t.forward() * mSpeed * in.axis("Vertical") * dt);
    // Added to the forward step, so both axes at 1 give about 28 units per second, not 20.
    t.setPosition(t.position() + t.right() * mSpeed * in.axis("Horizontal") * dt);
}
