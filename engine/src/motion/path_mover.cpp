// The path mover: waypoints read at enable time, then a walk along straight
// segments in the physics steps. Nothing here allocates once enabled: the
// waypoint and segment lists keep their capacity across restarts.
#include "engine/motion/path_mover.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/physics/rigid_body.h"
#include "engine/registry.h"

namespace sk {

namespace {

// Carries an object along straight segments at a set speed, turning it towards its heading.
// Enabling it reads the waypoints into segments and places the object at the first one; each
// physics step then advances segment_ and along_, turns yaw_, optionally drops the point to the
// ground and applies the pose. The segments are a snapshot, so waypoints that move later count
// only after another restart.
constexpr float kMinSegment = 1e-4f;  // shorter segments are duplicates of a waypoint

// Degrees about the world's up that face `dir`, or `fallback` for a vertical one.
float yawOf(const Vec3& dir, float fallback) {
    if (dir.x * dir.x + dir.z * dir.z < 1e-10f) return fallback;
    return std::atan2(dir.x, dir.z) * kRad2Deg;
}

float wrapDegrees(float a) { return repeat(a, 360.0f); }

}  // namespace

void PathMover::readWaypoints() {
    waypoints_.clear();
    const SceneObject* holder = path.get();
    if (holder && points.empty()) {
        for (size_t i = 0; i < holder->childCount(); ++i) {
            const SceneObject& c = holder->child(i);
            if (!c.isDestroyed()) waypoints_.push_back(c.transform().position());
        }
    } else if (holder) {
        // With a holder, points are in its local space; without one they are used as they stand.
        for (const Vec3& p : points) waypoints_.push_back(holder->transform().transformPoint(p));
    } else {
        waypoints_.insert(waypoints_.end(), points.begin(), points.end());
    }

    segments_.clear();
    closing_ = Segment{};
    loopLength_ = 0;
    for (size_t i = 0; i + 1 < waypoints_.size(); ++i) {
        Vec3 d = waypoints_[i + 1] - waypoints_[i];
        float len = glm::length(d);
        // The next segment starts at its own waypoint, so skipping a duplicate leaves no real gap.
        if (len < kMinSegment) continue;
        segments_.push_back(Segment{waypoints_[i], d / len, len});
        loopLength_ += len;
    }
    if (!segments_.empty()) {
        Vec3 d = waypoints_.front() - waypoints_.back();
        float len = glm::length(d);
        // When the last waypoint lies on the first, closing_ keeps length 0 and a loop goes
        // straight back to segment 0.
        if (len >= kMinSegment) closing_ = Segment{waypoints_.back(), d / len, len};
        loopLength_ += closing_.length;
    }
}

void PathMover::restart() {
    readWaypoints();
    segment_ = 0;
    along_ = 0;
    paused_ = false;
    finished_ = false;
    if (waypoints_.empty()) {
        engine().log().printError("PathMover on '", object().name(),
                                  "': no waypoints (set 'points', or 'path' to an object with children)");
        return;
    }
    yaw_ = wrapDegrees(segments_.empty() ? yawOf(transform().forward(), 0) : yawOf(segments_[0].dir, 0));
    // A single usable position still places the object, but there is nothing to walk.
    finished_ = segments_.empty();
    apply(placed(waypoints_.front()), true);
}

void PathMover::onEnable() { restart(); }

void PathMover::advance(float distance) {
    // Whole laps end where they began, so dropping them bounds the loop below. With sides 3, 4 and
    // 5, a distance of 15 becomes 3; from 1 along the first side, 2 finish it and 1 goes into the
    // second.
    if (loop && distance > loopLength_) distance = std::fmod(distance, loopLength_);
    const size_t open = segments_.size();
    while (distance > 0) {
        const float left = current().length - along_;
        if (distance < left) {
            along_ += distance;
            return;
        }
        distance -= left;
        if (segment_ + 1 < open) {
            ++segment_;
            along_ = 0;
        } else if (segment_ + 1 == open && !loop) {
            along_ = current().length;
            finished_ = true;
            return;
        } else if (segment_ + 1 == open && closing_.length > 0) {
            // An index one past the open segments stands for the closing one.
            segment_ = open;
            along_ = 0;
        } else {
            segment_ = 0;
            along_ = 0;
        }
    }
}

void PathMover::physicsStep() {
    if (paused_ || finished_ || segments_.empty()) return;
    // A negative speed counts as standing still. If this call finishes the path, the rest of the
    // step still runs and applies the end point.
    advance(std::max(speed, 0.0f) * deltaTime());
    const Segment& s = current();
    // A vertical segment has no heading, so the current yaw is kept.
    const float target = wrapDegrees(yawOf(s.dir, yaw_));
    if (turnSpeed <= 0) {
        yaw_ = target;
    } else {
        const float maxTurn = turnSpeed * deltaTime();
        const float d = deltaAngle(yaw_, target);
        // From yaw 350 with d 20 and maxTurn 15, the sum 365 wraps to 5.
        yaw_ = wrapDegrees(std::fabs(d) <= maxTurn ? target : yaw_ + (d > 0 ? maxTurn : -maxTurn));
    }
    apply(placed(s.from + s.dir * along_), false);
}

Vec3 PathMover::placed(const Vec3& p) const {
    if (!groundRay) return p;
    auto* world = dynamic_cast<PhysicsWorld*>(engine().physics());
    if (!world) return p;
    const float h = std::max(groundRayHeight, 0.01f);
    RaycastHit hit;
    // The ray starts h above the point and reaches h below it: with h 2 and y 10 it covers 12 down
    // to 8. A miss keeps the path's own height.
    if (!world->raycast(p + Vec3(0, h, 0), Vec3(0, -1, 0), 2 * h, hit, groundMask, object())) return p;
    return Vec3(p.x, hit.point.y + groundOffset, p.z);
}

void PathMover::apply(const Vec3& position, bool jump) {
    const Quat q = angleAxis(yaw_, Vec3(0, 1, 0));
    RigidBody* rb = get<RigidBody>();
    // A kinematic body gets a move target, which the physics world carries out as motion in its
    // step. A transform written directly on a rigid body is taken as a jump, which is what a
    // restart wants.
    if (!jump && rb && rb->isActiveAndEnabled() && rb->isKinematic()) {
        rb->movePosition(position);
        rb->moveRotation(q);
        return;
    }
    transform().setPositionAndRotation(position, q);
}

void registerMotionTypes() { registerType<PathMover>(); }

}  // namespace sk
