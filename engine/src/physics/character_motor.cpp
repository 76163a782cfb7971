// The character on foot: a capsule moved by sweeps (see docs/character.md for
// why our own sweeps and not Bullet's kinematic character controller).
//
// One physics step: push out of anything that moved into the capsule; step up
// by the step height; slide along the horizontal move; come down again by
// what was stepped up, plus the step height to hug the ground while walking,
// plus the fall. Landing on ground steeper than the slope limit after a step
// up means the step climbed a slope it may not: the move is done again
// without it.
#include "engine/physics/character_motor.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/ui/joystick.h"
#include "physics/world_impl.h"

namespace sk {

namespace {

constexpr float kSkin = 0.01f;         // gap kept to every surface
constexpr float kWalkInput = 0.1f;     // input length that counts as walking
constexpr int kSlideIterations = 4;
constexpr float kMaxFallSpeed = 50;

float yawOf(const Vec3& v) { return std::atan2(v.x, v.z) * kRad2Deg; }

}  // namespace

struct CharacterMotor::Sweeper {
    phys::WorldImpl* world = nullptr;
    const SceneObject* self = nullptr;
    int layer = 0;
    btCapsuleShape shape;
    btCollisionObject probe;  // the capsule for overlap tests; never in the world
    Vec3 centre{0};           // capsule centre in the object's frame (scaled)
    float bottom = 0;         // the capsule's lowest point above the object's origin
    float radius = 0.5f;
    float cosMaxSlope = 0.766f;

    Sweeper(float r, float straight) : shape(r, straight), radius(r) { probe.setCollisionShape(&shape); }

    bool accepts(const btCollisionObject* o) const {
        if (!o->hasContactResponse()) return false;
        const phys::Proxy* p = phys::proxyOf(o);
        if (!p) return true;
        if (p->kind == phys::ProxyKind::Trigger) return false;
        if (p->body && p->body->owner == self) return false;
        const SceneObject* other = nullptr;
        if (p->single && p->single->collider)
            other = &p->single->collider->object();
        else if (p->body)
            other = p->body->owner;
        return !other || world->layersCollide(layer, other->layer());
    }

    struct Cast : btCollisionWorld::ClosestConvexResultCallback {
        const Sweeper& s;
        btVector3 dir;
        Cast(const Sweeper& sw, const btVector3& from, const btVector3& to)
            : ClosestConvexResultCallback(from, to), s(sw), dir(to - from) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            return s.accepts(static_cast<const btCollisionObject*>(p->m_clientObject));
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
            btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                        : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // A surface the move leaves (touching, or a face seen from behind)
            // does not hold it back.
            if (n.dot(dir) >= 0) return 1;
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
        }
    };

    struct Overlap : btCollisionWorld::ContactResultCallback {
        const Sweeper& s;
        btVector3 push{0, 0, 0};
        explicit Overlap(const Sweeper& sw) : s(sw) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            return s.accepts(static_cast<const btCollisionObject*>(p->m_clientObject));
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            (void)b;
            const btScalar depth = -cp.getDistance();
            if (depth <= 1e-3f) return 0;
            btVector3 n = cp.m_normalWorldOnB;  // from B towards A
            if (a->getCollisionObject() != &s.probe) n = -n;
            // Enough push along each contact's normal, not the sum of them all.
            const btScalar need = depth - push.dot(n);
            if (need > 0) push += n * need;
            return 0;
        }
    };

    btTransform at(const Vec3& pos) const { return btTransform(btQuaternion::getIdentity(), phys::toBt(pos + centre)); }

    struct Ray : btCollisionWorld::ClosestRayResultCallback {
        const Sweeper& s;
        Ray(const Sweeper& sw, const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to), s(sw) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            return s.accepts(static_cast<const btCollisionObject*>(p->m_clientObject));
        }
    };

    // Fraction of the move from `from` by `move` before the capsule touches
    // something, and that surface's normal.
    bool sweep(const Vec3& from, const Vec3& move, float& fraction, Vec3& normal, Vec3* point = nullptr) const {
        const btTransform a = at(from), b = at(from + move);
        Cast cb(*this, a.getOrigin(), b.getOrigin());
        world->world->convexSweepTest(&shape, a, b, cb);
        if (!cb.hasHit()) return false;
        fraction = cb.m_closestHitFraction;
        normal = glm::normalize(phys::toSk(cb.m_hitNormalWorld));
        if (point) *point = phys::toSk(cb.m_hitPointWorld);
        return true;
    }

    // How far the capsule may go along `move` and keep kSkin from what it
    // meets (the sweep looks kSkin further, so a move that ends touching
    // still keeps its gap); false if nothing is in the way.
    bool reach(const Vec3& from, const Vec3& move, float& distance, Vec3& normal, Vec3* point = nullptr) const {
        const float len = glm::length(move);
        distance = len;
        if (len < 1e-7f) return false;
        const Vec3 longer = move * ((len + kSkin) / len);
        float f;
        if (!sweep(from, longer, f, normal, point)) return false;
        distance = std::clamp(f * (len + kSkin) - kSkin, 0.0f, len);
        return true;
    }

    // A capsule resting on an edge gets a slanted normal from it. The ground
    // there is what a short ray finds just past the touching point, away from
    // the capsule's axis: the top of a step, or the steep face of a slope.
    Vec3 groundNormal(const Vec3& touch, const Vec3& pos, const Vec3& n) const {
        if (n.y >= cosMaxSlope || n.y <= 0) return n;
        Vec3 away(touch.x - pos.x - centre.x, 0, touch.z - pos.z - centre.z);
        const float len = glm::length(away);
        away = len > 1e-5f ? away / len : Vec3(0);
        const Vec3 from = touch + away * 0.02f + Vec3(0, 0.05f, 0);
        Ray cb(*this, phys::toBt(from), phys::toBt(from - Vec3(0, 0.15f, 0)));
        world->world->rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
        if (!cb.hasHit()) return n;
        const Vec3 g = glm::normalize(phys::toSk(cb.m_hitNormalWorld));
        return g.y > 0 ? g : n;
    }

    // Moves along `move`, sliding along what it meets; walls and steep ground
    // count as vertical so that sliding never climbs them.
    Vec3 slide(Vec3 pos, Vec3 move, bool flattenSteep, Vec3* lastNormal = nullptr) const {
        for (int i = 0; i < kSlideIterations; ++i) {
            const float len = glm::length(move);
            if (len < 1e-6f) break;
            float travel;
            Vec3 n;
            if (!reach(pos, move, travel, n)) {
                pos += move;
                break;
            }
            pos += move * (travel / len);
            move *= 1 - travel / len;
            if (lastNormal) *lastNormal = n;
            if (flattenSteep && n.y < cosMaxSlope && std::fabs(n.y) < 0.999f) n = glm::normalize(Vec3(n.x, 0, n.z));
            move -= n * glm::dot(move, n);
        }
        return pos;
    }

    // Pushes the capsule out of whatever overlaps it.
    Vec3 recover(Vec3 pos) {
        for (int i = 0; i < 2; ++i) {
            probe.setWorldTransform(at(pos));
            Overlap cb(*this);
            world->world->contactTest(&probe, cb);
            if (cb.push.length2() < 1e-10f) break;
            pos += phys::toSk(cb.push) + glm::normalize(phys::toSk(cb.push)) * (kSkin * 0.5f);
        }
        return pos;
    }
};

CharacterMotor::CharacterMotor() = default;
CharacterMotor::CharacterMotor(const CharacterMotor& o)
    : Behaviour(o),
      speed(o.speed),
      turnSpeed(o.turnSpeed),
      maxSlope(o.maxSlope),
      stepHeight(o.stepHeight),
      camera(o.camera),
      joystick(o.joystick),
      walkParameter(o.walkParameter) {}
CharacterMotor::~CharacterMotor() = default;

void CharacterMotor::describe(TypeBuilder<CharacterMotor>& t) {
    t.field("speed", &CharacterMotor::speed)
        .field("turnSpeed", &CharacterMotor::turnSpeed)
        .field("maxSlope", &CharacterMotor::maxSlope)
        .field("stepHeight", &CharacterMotor::stepHeight)
        .field("camera", &CharacterMotor::camera)
        .field("joystick", &CharacterMotor::joystick)
        .field("walkParameter", &CharacterMotor::walkParameter);
    t.op("SetInputX", &CharacterMotor::SetInputX).op("SetInputY", &CharacterMotor::SetInputY);
}

bool CharacterMotor::setUp() {
    CapsuleCollider* cap = get<CapsuleCollider>();
    const char* problem = !cap                       ? "needs a CapsuleCollider on its object"
                          : cap->direction() != 1    ? "needs its CapsuleCollider upright (direction 1, along Y)"
                          : cap->isTrigger()         ? "needs a solid CapsuleCollider, not a trigger volume"
                                                     : nullptr;
    if (problem) {
        log().printError("CharacterMotor on '", object().name(), "' ", problem, "; it is switched off");
        setEnabled(false);
        return false;
    }
    capsule_ = cap;
    const Vec3 sc = glm::abs(transform().lossyScale());
    const float r = std::max(cap->radius() * std::max(sc.x, sc.z), 1e-3f);
    const float straight = std::max(cap->height() * sc.y - 2 * r, 0.0f);
    sweeper_ = std::make_unique<Sweeper>(r, straight);
    sweeper_->world = &physicsWorld(engine()).impl();
    sweeper_->self = &object();
    sweeper_->centre = cap->center() * sc;
    sweeper_->bottom = sweeper_->centre.y - r - straight * 0.5f;
    return true;
}

void CharacterMotor::onFirstFrame() {
    if (!setUp()) return;
    simPos_ = prevPos_ = transform().position();
    yaw_ = prevYaw_ = transform().eulerAngles().y;
    placed_ = true;
    writtenVersion_ = transform().version();
}

void CharacterMotor::onDisable() {
    setWalking(false);
    verticalSpeed_ = 0;
}

Vec2 CharacterMotor::readInput() const {
    Vec2 v = input_;
    if (SceneObject* j = joystick.get()) {
        const Joystick* js = j->get<Joystick>();
        v = js ? js->value() : Vec2(0);
    }
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return Vec2(0);
    v = glm::clamp(v, Vec2(-1), Vec2(1));
    const float len = glm::length(v);
    return len > 1 ? v / len : v;
}

void CharacterMotor::writePose(const Vec3& p, float yaw) {
    transform().setPositionAndRotation(p, quatFromEuler(Vec3(0, yaw, 0)));
    writtenVersion_ = transform().version();
}

void CharacterMotor::setWalking(bool on) {
    if (walking_ == on) return;
    walking_ = on;
    // Only on a change, so an animator may also be driven by a script between
    // changes without the motor fighting it every step.
    if (!walkParameter.empty())
        if (auto* a = get<Animator>()) a->setBool(walkParameter, on);
}

void CharacterMotor::physicsStep() {
    if (!sweeper_ || !capsule_) return;
    Sweeper& s = *sweeper_;
    const float dt = deltaTime();
    s.layer = object().layer();
    s.cosMaxSlope = std::cos(std::clamp(maxSlope, 0.0f, 89.0f) * kDeg2Rad);

    // The physics layer treats a collider that never moved as fixed; ours is
    // a mover from the start, so volumes see it even while it stands still.
    if (phys::ColliderState* cs = capsule_->state(); cs && cs->body && !cs->body->follower && !cs->body->rigid) {
        cs->body->follower = true;
        s.world->bodyChanged(*cs->body);
    }

    // Someone else placed it (stepping out of the bus): start from there.
    if (!placed_ || transform().version() != writtenVersion_) {
        simPos_ = prevPos_ = transform().position();
        yaw_ = prevYaw_ = transform().eulerAngles().y;
        verticalSpeed_ = 0;
        placed_ = true;
    }
    prevPos_ = simPos_;
    prevYaw_ = yaw_;

    // The input, turned by the camera's yaw.
    const Vec2 in = readInput();
    setWalking(glm::length(in) > kWalkInput);
    Vec3 fwd(0, 0, 1), right(1, 0, 0);
    if (SceneObject* cam = camera.get()) {
        const float cy = cam->transform().eulerAngles().y * kDeg2Rad;
        fwd = Vec3(std::sin(cy), 0, std::cos(cy));
        right = Vec3(std::cos(cy), 0, -std::sin(cy));
    }
    const Vec3 velocity = (right * in.x + fwd * in.y) * std::max(speed, 0.0f);
    const Vec3 move = velocity * dt;
    if (glm::dot(in, in) > kWalkInput * kWalkInput && glm::dot(velocity, velocity) > 0) {
        const float turn = std::max(turnSpeed, 0.0f) * dt;
        yaw_ += std::clamp(deltaAngle(yaw_, yawOf(velocity)), -turn, turn);
    }

    const float g = s.world->gravity.y;
    if (!grounded_) verticalSpeed_ = std::max(verticalSpeed_ + g * dt, -kMaxFallSpeed);
    const float fall = std::max(0.0f, -verticalSpeed_ * dt);
    const float rise = std::max(0.0f, verticalSpeed_ * dt);

    const Vec3 start = s.recover(simPos_);
    float touchHeight = 0;  // of the ground landed on, above the capsule's lowest point at the start
    auto attempt = [&](bool stepUp, Vec3& out, Vec3& normal) -> bool {
        Vec3 p = start;
        float lifted = 0;
        const float up = rise + (stepUp ? std::max(stepHeight, 0.0f) + kSkin : 0.0f);
        if (up > 0) {
            Vec3 n;
            s.reach(p, Vec3(0, up, 0), lifted, n);
            p.y += lifted;
            if (rise > 0 && lifted < rise) verticalSpeed_ = 0;  // a ceiling
        }
        p = s.slide(p, move, true);
        const float hug = grounded_ ? std::max(stepHeight, 0.0f) + kSkin : 0.0f;
        const float down = std::max(0.0f, lifted - rise) + hug + fall;
        float dropped;
        Vec3 n, touch;
        if (down > 0 && s.reach(p, Vec3(0, -down, 0), dropped, n, &touch)) {
            p.y -= dropped;
            normal = s.groundNormal(touch, p, n);
            touchHeight = touch.y - (start.y + s.bottom);
            out = p;
            return true;
        }
        p.y -= std::max(0.0f, lifted - rise) + fall;
        out = p;
        return false;
    };

    Vec3 next, n(0, 1, 0);
    const bool tryStep = grounded_ && glm::dot(move, move) > 0 && stepHeight > 0;
    bool landed = attempt(tryStep, next, n);
    // Stepping up onto ground too steep, or higher than a step (the rounded
    // bottom of the capsule would rest on the edge of a taller one): walk
    // without the step instead.
    if (tryStep && landed && (n.y < s.cosMaxSlope || touchHeight > stepHeight + kSkin)) landed = attempt(false, next, n);

    if (landed && n.y >= s.cosMaxSlope) {
        grounded_ = true;
        verticalSpeed_ = 0;
        groundNormal_ = n;
    } else {
        if (landed) {
            // Steep ground: the rest of the fall slides down along it.
            const Vec3 along = Vec3(0, -fall, 0) - n * glm::dot(Vec3(0, -fall, 0), n);
            next = s.slide(next, along, false);
            groundNormal_ = n;
        } else {
            groundNormal_ = Vec3(0, 1, 0);
        }
        grounded_ = false;
    }
    simPos_ = next;
    writePose(simPos_, yaw_);
}

void CharacterMotor::everyFrame() {
    if (!placed_ || transform().version() != writtenVersion_) return;  // placed by someone else meanwhile
    const Time& t = time();
    const float alpha = std::clamp(static_cast<float>((t.time - t.fixedTime) / Time::kFixedStep), 0.0f, 1.0f);
    const Vec3 p = glm::mix(prevPos_, simPos_, alpha);
    writePose(p, prevYaw_ + deltaAngle(prevYaw_, yaw_) * alpha);
}

}  // namespace sk
