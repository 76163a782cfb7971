// Bodies: which colliders make up which Bullet object, their shapes and mass
// properties, motion kinds, and keeping Bullet and the scene's transforms in
// step with each other.
#include <algorithm>
#include <cmath>
#include <new>

#include "engine/assert.h"
#include "engine/log.h"
#include "engine/visual/mesh_renderer.h"
#include "physics/world_impl.h"

namespace sk::phys {

namespace {

// How far around a mesh's triangles Bullet looks for shapes touching them. A
// flat triangle's bounds have no height, so without it a ball lifted a hair
// off a track finds no triangle for one step and drops through its rest.
constexpr btScalar kMeshMargin = btScalar(0.002);

template <class T>
void eraseOne(std::vector<T*>& v, T* x) {
    auto it = std::find(v.begin(), v.end(), x);
    if (it != v.end()) v.erase(it);
}

// Bullet damps by (1 - d)^dt; the game's drag slows by 1 / (1 + drag * dt) per step.
float dampingFor(float drag) {
    if (drag <= 0) return 0;
    float keep = std::pow(1.0f + drag * Time::kFixedStep, -1.0f / Time::kFixedStep);
    return std::clamp(1.0f - keep, 0.0f, 1.0f);
}

int groupFor(Body::Motion m) {
    switch (m) {
        case Body::Motion::Static: return kGroupStatic;
        case Body::Motion::Kinematic: return kGroupKinematic;
        case Body::Motion::Dynamic: return kGroupDynamic;
    }
    return kGroupStatic;
}

// The triangles a mesh collider stands for, scaled; false (and a log line if
// `report`) if it has none.
bool gatherTriangles(const Collider& c, const Vec3& signedScale, std::vector<btScalar>& meshVerts,
                     std::vector<int>& meshIdx, bool report, bool* clean = nullptr) {
    const auto& mc = static_cast<const MeshCollider&>(c);
    const SceneObject& o = c.object();
    std::vector<Vec3> resolvedVerts;
    std::vector<int> resolvedTris;
    const std::vector<Vec3>* verts = &mc.vertices();
    const std::vector<int>* tris = &mc.triangles();
    if (verts->empty() && mc.meshName().empty()) {
        // No triangles of its own: the collider takes those its object
        // draws, so a road's shape is written once in the scene file.
        if (const MeshRenderer* r = o.get<MeshRenderer>(); r && r->meshData() && !r->meshData()->empty()) {
            resolvedVerts.assign(r->meshData()->vertices.begin(), r->meshData()->vertices.end());
            resolvedTris.assign(r->meshData()->indices.begin(), r->meshData()->indices.end());
            verts = &resolvedVerts;
            tris = &resolvedTris;
        }
    } else if (verts->empty() && !mc.meshName().empty()) {
        if (MeshCollider::resolveMesh(mc.meshName(), resolvedVerts, resolvedTris)) {
            verts = &resolvedVerts;
            tris = &resolvedTris;
        } else if (report) {
            log().printError("physics: mesh collider on '", o.name(), "': no mesh named '", mc.meshName(), "'");
        }
    }
    meshVerts.reserve(verts->size() * 3);
    meshIdx.reserve(tris->size());
    for (const Vec3& v : *verts) {
        Vec3 p = v * signedScale;
        meshVerts.insert(meshVerts.end(), {p.x, p.y, p.z});
    }
    size_t dropped = 0;
    const int nv = static_cast<int>(verts->size());
    for (size_t i = 0; i + 2 < tris->size(); i += 3) {
        int a = (*tris)[i], b = (*tris)[i + 1], d = (*tris)[i + 2];
        if (a < 0 || b < 0 || d < 0 || a >= nv || b >= nv || d >= nv) {
            ++dropped;
            continue;
        }
        meshIdx.insert(meshIdx.end(), {a, b, d});
    }
    if (clean) *clean = !dropped && tris->size() % 3 == 0;
    if (report && (dropped || tris->size() % 3))
        log().printError("physics: mesh collider on '", o.name(), "': ", dropped,
                         " triangles with indices outside its ", nv, " vertices were left out");
    if (meshIdx.empty()) {
        if (report) log().printError("physics: mesh collider on '", o.name(), "' has no triangles; it takes no part");
        return false;
    }
    return true;
}

// What a mesh collider's triangles are read from, as gatherTriangles finds
// it: its own arrays or its object's drawn mesh (null: a named mesh).
MeshSourceKey meshSourceOf(const Collider& c) {
    const auto& mc = static_cast<const MeshCollider&>(c);
    if (!mc.vertices().empty()) return {mc.vertices().data(), mc.vertices().size(), mc.triangles().size()};
    if (!mc.meshName().empty()) return {};
    const MeshRenderer* r = c.object().get<MeshRenderer>();
    const MeshData* d = r ? r->meshData() : nullptr;
    if (!d) return {};
    return {d, d->vertices.size(), d->indices.size()};
}

}  // namespace

// ---- homes ---------------------------------------------------------------------------

Body* WorldImpl::findOwnerBody(SceneObject& o) {
    const TypeInfo& rbType = typeOf<RigidBody>();
    for (SceneObject* x = &o; x; x = x->parent()) {
        for (auto& c : x->components()) {
            if (c->isDestroyed() || !c->type().isA(rbType)) continue;
            auto* r = static_cast<RigidBody*>(c.get());
            if (r->body_.p && !r->body_.p->disposed) return r->body_.p;
        }
    }
    return nullptr;
}

Body& WorldImpl::implicitBodyFor(SceneObject& o) {
    auto it = implicitBodies.find(&o);
    if (it != implicitBodies.end()) return *it->second;
    auto b = std::make_unique<Body>();
    b->world = this;
    b->owner = &o;
    b->pose = worldPose(o);
    b->sig = chainSignature(o);
    b->ownerScale = o.transform().lossyScale();
    b->proxy = Proxy{ProxyKind::Solid, b.get(), nullptr};
    Body& ref = *b;
    bodies.push_back(std::move(b));
    implicitBodies.emplace(&o, &ref);
    return ref;
}

void WorldImpl::home(ColliderState& s) {
    ++colliderEpoch;
    if (s.body) unhome(s);
    SceneObject& o = s.collider->object();
    Body* b = findOwnerBody(o);
    if (!b) b = &implicitBodyFor(o);
    s.body = b;
    s.pending = false;
    s.homedParent = o.parent();
    if (s.kind == ColliderShape::Mesh || s.trigger)
        b->attached.push_back(&s);
    else
        b->solids.push_back(&s);
    b->dirty = true;
}

void WorldImpl::unhome(ColliderState& s) {
    Body* b = s.body;
    if (s.objectInWorld) {
        world->removeCollisionObject(s.object.get());
        s.objectInWorld = false;
    }
    s.pending = true;
    if (!b) return;
    eraseOne(b->solids, &s);
    eraseOne(b->attached, &s);
    s.childIndex = -1;
    s.body = nullptr;
    b->dirty = true;
    pendingWork = true;
    if (!b->rigid && b->solids.empty() && b->attached.empty()) disposeBody(*b);
}

void WorldImpl::removeFromWorld(Body& b) {
    if (b.inWorld) world->removeRigidBody(b.rb.get());
    b.inWorld = false;
    bodyListsDirty = true;
    for (ColliderState* s : b.attached)
        if (s->objectInWorld) {
            world->removeCollisionObject(s->object.get());
            s->objectInWorld = false;
        }
}

void WorldImpl::disposeBody(Body& b) {
    if (b.disposed) return;
    removeFromWorld(b);
    b.disposed = true;
    disposePending = true;
    if (!b.rigid) {
        implicitBodies.erase(b.owner);
        b.owner->transform().setWatchMarks(b.owner->transform().watchMarks() & ~kWatchSelf);
    }
    while (!b.wheels.empty()) {
        WheelState* w = b.wheels.back();
        unhomeWheel(*w);
        w->pending = true;
    }
    if (b.rigid) b.rigid->body_.p = nullptr;
    b.rigid = nullptr;  // the component may be freed before this record
}

void WorldImpl::addBody(RigidBody& r) {
    if (r.body_.p) return;
    auto b = std::make_unique<Body>();
    b->world = this;
    b->owner = &r.object();
    b->rigid = &r;
    b->pose = worldPose(*b->owner);
    b->sig = chainSignature(*b->owner);
    b->ownerScale = b->owner->transform().lossyScale();
    b->proxy = Proxy{ProxyKind::Solid, b.get(), nullptr};
    r.body_.p = b.get();
    bodies.push_back(std::move(b));
    // Colliders and wheels below it now belong to it.
    for (auto& c : colliders)
        if (c->collider && c->collider->object().isChildOf(r.object())) c->pending = true;
    for (auto& w : wheels)
        if (w->wheel && w->wheel->object().isChildOf(r.object())) w->pending = true;
    pendingWork = true;
}

void WorldImpl::removeBody(RigidBody& r) {
    Body* b = r.body_.p;
    if (!b) return;
    // Its colliders go on as fixed or transform-moved colliders, or leave the
    // world themselves right after (deactivation, destruction).
    while (!b->solids.empty()) unhome(*b->solids.back());
    while (!b->attached.empty()) unhome(*b->attached.back());
    disposeBody(*b);
    r.body_.p = nullptr;
    pendingWork = true;
}

void WorldImpl::bodyChanged(Body& b) {
    b.dirty = true;
    pendingWork = true;
}

// ---- shapes ----------------------------------------------------------------------------

void WorldImpl::prepareMesh(ColliderState& s) {
    if (s.kind != ColliderShape::Mesh || s.mesh || !s.collider) return;
    std::vector<btScalar> verts;
    std::vector<int> idx;
    const Vec3 scale = s.collider->object().transform().lossyScale();
    bool clean = false;
    if (!gatherTriangles(*s.collider, scale, verts, idx, false, &clean)) return;
    s.mesh = meshes.get(std::move(verts), std::move(idx));
    // Kept for the first shape when nothing it came from changed by then
    // (and there was nothing to report about it).
    s.preparedFrom = meshSourceOf(*s.collider);
    s.preparedScale = scale;
    s.prepared = clean && s.preparedFrom.from;
}

// A new shape, or (in place) the old one destroyed and made again in its own
// storage: Bullet's objects, compounds and pair algorithms point at it.
template <class T, class... A>
static T* emplaceShape(std::unique_ptr<btCollisionShape>& slot, bool inPlace, A... args) {
    if (inPlace) {
        T* old = static_cast<T*>(slot.get());
        old->~T();
        return new (old) T(args...);
    }
    slot = std::make_unique<T>(args...);
    return static_cast<T*>(slot.get());
}

void WorldImpl::buildShape(ColliderState& s, bool inPlace) {
    Collider& c = *s.collider;
    SceneObject& o = c.object();
    Vec3 signedScale = o.transform().lossyScale();
    Vec3 sc = glm::abs(signedScale);
    s.scale = sc;
    SK_ASSERT(!inPlace || (s.shape && s.kind != ColliderShape::Mesh), "physics: only a primitive shape is rebuilt in place");
    std::shared_ptr<const SharedMesh> prepared;
    if (s.prepared && s.kind == ColliderShape::Mesh && signedScale == s.preparedScale &&
        meshSourceOf(c) == s.preparedFrom)
        prepared = s.mesh;
    s.prepared = false;
    if (!inPlace) {
        s.oldShape = std::move(s.shape);
        if (s.mesh) s.oldMesh = std::move(s.mesh);
        disposePending = true;
    }
    constexpr float kMin = 1e-3f;
    switch (s.kind) {
        case ColliderShape::Box: {
            Vec3 he = glm::max(static_cast<BoxCollider&>(c).size() * sc * 0.5f, Vec3(kMin));
            btBoxShape* box = emplaceShape<btBoxShape>(s.shape, inPlace, toBt(he));
            box->setMargin(std::min(0.04f, 0.2f * std::min({he.x, he.y, he.z})));
            s.halfExtents = he;
            s.volume = 8 * he.x * he.y * he.z;
            break;
        }
        case ColliderShape::Sphere: {
            float r = std::max(static_cast<SphereCollider&>(c).radius() * std::max({sc.x, sc.y, sc.z}), kMin);
            s.radius = r;
            s.volume = 4.0f / 3.0f * kPi * r * r * r;
            emplaceShape<btSphereShape>(s.shape, inPlace, r);
            break;
        }
        case ColliderShape::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(c);
            int axis = std::clamp(cap.direction(), 0, 2);
            float radial = axis == 0 ? std::max(sc.y, sc.z) : axis == 1 ? std::max(sc.x, sc.z) : std::max(sc.x, sc.y);
            float r = std::max(cap.radius() * radial, kMin);
            float straight = std::max(cap.height() * sc[axis] - 2 * r, 0.0f);
            SK_ASSERT(!inPlace || axis == s.axis, "physics: a capsule turned to another axis is rebuilt, not rescaled");
            s.axis = axis;
            s.radius = r;
            s.halfHeight = straight * 0.5f;
            s.volume = kPi * r * r * straight + 4.0f / 3.0f * kPi * r * r * r;
            if (axis == 0)
                emplaceShape<btCapsuleShapeX>(s.shape, inPlace, r, straight);
            else if (axis == 1)
                emplaceShape<btCapsuleShape>(s.shape, inPlace, r, straight);
            else
                emplaceShape<btCapsuleShapeZ>(s.shape, inPlace, r, straight);
            break;
        }
        case ColliderShape::Mesh: {
            if (prepared) {
                s.mesh = std::move(prepared);
            } else {
                std::vector<btScalar> meshVerts;
                std::vector<int> meshIdx;
                if (!gatherTriangles(c, signedScale, meshVerts, meshIdx, true)) break;
                s.mesh = meshes.get(std::move(meshVerts), std::move(meshIdx));
            }
            s.shape = MeshCache::shapeOver(*s.mesh);
            s.shape->setMargin(kMeshMargin);
            s.volume = 0;
            break;
        }
    }
    if (s.shape) s.shape->setUserPointer(&s);
    s.shapeDirty = false;
}

// The collider's placement is taken between the owner's and the collider's
// transforms as they stand now, never against `b.pose`: that is the pose the
// world last knew, which a transform written by the game (a jump still to be
// applied), a movePosition target or an interpolated pose on show leaves
// apart from the transform the child's own pose follows.
static void placeLocal(ColliderState& s, const Body& b) {
    SceneObject& co = s.collider->object();
    const Pose ow = worldPose(*b.owner);
    const Pose cw = &co == b.owner ? ow : worldPose(co);
    Quat inv = glm::conjugate(ow.q);
    Vec3 centre = cw.p + cw.q * s.localCenter();
    s.local = Pose{inv * (centre - ow.p), glm::normalize(inv * cw.q)};
    s.chainSig = chainSignature(co, b.owner);
}

Vec3 WorldImpl::defaultCenterOfMass(const Body& b) const {
    float total = 0;
    Vec3 sum(0);
    for (const ColliderState* s : b.solids) {
        total += s->volume;
        sum += s->local.p * s->volume;
    }
    return total > 0 ? sum / total : Vec3(0);
}

// Inertia of the compound about the centre of mass, mass shared by volume; the
// products of inertia are left out (bodies are near-symmetric in their axes).
static btVector3 inertiaOf(const Body& b, float mass) {
    float total = 0;
    for (const ColliderState* s : b.solids) total += s->volume;
    glm::mat3 I(0.0f);
    const size_t n = b.solids.size();
    for (const ColliderState* s : b.solids) {
        float m = total > 0 ? mass * s->volume / total : mass / static_cast<float>(n);
        btVector3 li(0, 0, 0);
        s->shape->calculateLocalInertia(m, li);
        glm::mat3 R = glm::mat3_cast(s->local.q);
        glm::mat3 D(0.0f);
        D[0][0] = li.x(), D[1][1] = li.y(), D[2][2] = li.z();
        I += R * D * glm::transpose(R);
        Vec3 d = s->local.p - b.com;
        I += m * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
    }
    if (n == 0) I = glm::mat3(0.1f * mass);
    float floor = 1e-6f * std::max(mass, 1e-4f);
    return btVector3(std::max(I[0][0], floor), std::max(I[1][1], floor), std::max(I[2][2], floor));
}

void WorldImpl::rebuild(Body& b) {
    ++colliderEpoch;
    if (!b.rigid && b.solids.empty() && b.attached.empty()) {
        disposeBody(b);
        return;
    }
    const bool fresh = !b.rb;
    removeFromWorld(b);
    if (fresh) {
        // Not simulated yet: take the object's pose as it is now.
        uint32_t sig = chainSignature(*b.owner);
        if (sig != b.sig) {
            b.pose = worldPose(*b.owner);
            b.sig = sig;
        }
    }
    b.ownerScale = b.owner->transform().lossyScale();
    for (ColliderState* s : b.solids) {
        if (s->shapeDirty || glm::abs(s->collider->object().transform().lossyScale()) != s->scale) buildShape(*s);
        placeLocal(*s, b);
    }
    for (ColliderState* s : b.attached) {
        if (s->shapeDirty || glm::abs(s->collider->object().transform().lossyScale()) != s->scale) buildShape(*s);
        placeLocal(*s, b);
    }
    b.motion = !b.rigid ? (b.follower ? Body::Motion::Kinematic : Body::Motion::Static)
                        : (b.rigid->isKinematic_ ? Body::Motion::Kinematic : Body::Motion::Dynamic);
    b.com = !b.rigid ? Vec3(0) : b.rigid->customCenterOfMass_ ? b.rigid->centerOfMass_ : defaultCenterOfMass(b);

    b.oldCompound = std::move(b.compound);
    disposePending = true;
    // A single collider centred on the centre of mass and square to the body is
    // the body's shape itself: no compound to walk in contacts and rays.
    const bool direct = b.solids.size() == 1 && glm::length(b.solids[0]->local.p - b.com) < 1e-6f &&
                        std::fabs(b.solids[0]->local.q.w) > 1.0f - 1e-7f;
    if (direct) b.solids[0]->childIndex = 0;
    if (!b.solids.empty() && !direct) {
        b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) {
            ColliderState* s = b.solids[i];
            s->childIndex = static_cast<int>(i);
            b.compound->addChildShape(btTransform(toBt(s->local.q), toBt(s->local.p - b.com)), s->shape.get());
        }
    }
    btCollisionShape* shape = b.compound ? static_cast<btCollisionShape*>(b.compound.get())
                              : direct     ? b.solids[0]->shape.get()
                                           : static_cast<btCollisionShape*>(&b.emptyShape);
    const bool dyn = b.dynamic();
    const float mass = dyn ? std::max(b.rigid->mass_, 1e-4f) : 0.0f;
    btVector3 inertia = dyn ? inertiaOf(b, mass) : btVector3(0, 0, 0);
    if (!b.rb) {
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
        ci.m_friction = kDefaultFriction;
        b.rb = std::make_unique<btRigidBody>(ci);
        b.rb->setUserPointer(&b.proxy);
        if (b.rigid && dyn) {
            b.rb->setLinearVelocity(toBt(b.rigid->pendingVelocity_));
            b.rb->setAngularVelocity(toBt(b.rigid->pendingAngularVelocity_));
        }
    } else {
        b.rb->setCollisionShape(shape);
        b.rb->setMassProps(mass, inertia);
    }
    int flags = b.rb->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.motion == Body::Motion::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (b.motion == Body::Motion::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.rb->setCollisionFlags(flags);
    b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    btTransform t = b.comTransform();
    b.rb->setWorldTransform(t);
    b.rb->setInterpolationWorldTransform(t);
    b.rb->updateInertiaTensor();
    b.lazyVelocity = !b.rigid && b.follower;
    b.velocityStale = false;
    b.snapLazy = false;
    if (!dyn) {
        b.rb->setLinearVelocity(btVector3(0, 0, 0));
        b.rb->setAngularVelocity(btVector3(0, 0, 0));
        b.rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
        b.rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    }
    b.rb->clearForces();
    if (b.rigid) b.rb->setDamping(dampingFor(b.rigid->drag_), dampingFor(b.rigid->angularDrag_));
    b.rb->setGravity(dyn && b.rigid->useGravity_ ? toBt(gravity) : btVector3(0, 0, 0));
    b.group = groupFor(b.motion);
    world->addRigidBody(b.rb.get(), b.group, b.solids.empty() ? 0 : maskFor(b.group));
    // A kinematic body that slept would ignore its moves; a body on wheels is
    // held up by forces the world does not see as motion.
    if (b.motion == Body::Motion::Kinematic || (dyn && !b.wheels.empty()))
        b.rb->forceActivationState(DISABLE_DEACTIVATION);
    else if (dyn) {
        b.rb->forceActivationState(ACTIVE_TAG);
        b.rb->activate(true);
    }
    b.inWorld = true;
    bodyListsDirty = true;
    b.fixedParent = b.owner->parent();
    b.collidersOnOwner = true;
    for (const auto* list : {&b.solids, &b.attached})
        for (const ColliderState* s : *list)
            if (&s->collider->object() != b.owner || s->homedParent != b.fixedParent) b.collidersOnOwner = false;
    placeAttached(b);
    b.prev = b.curr = b.pose;
    b.dirty = false;
    if (b.motion == Body::Motion::Static) {
        watch(b);
        // Looked at once more in the next step, for anything that changed
        // between its homing and now.
        queueMoved(b);
    } else if (!b.rigid) {
        b.owner->transform().setWatchMarks(b.owner->transform().watchMarks() & ~kWatchSelf);
    }
}

void WorldImpl::placeAttached(Body& b) {
    const bool moving = b.motion != Body::Motion::Static;
    for (ColliderState* s : b.attached) {
        if (!s->shape) continue;
        if (s->kind == ColliderShape::Mesh && b.dynamic()) {
            if (!b.meshWarned)
                log().printError("physics: the mesh collider on '", s->collider->object().name(),
                                 "' is on a moving rigid body; meshes are for fixed or kinematic bodies only");
            b.meshWarned = true;
            continue;
        }
        if (!s->object) {
            s->object = std::make_unique<btCollisionObject>();
            s->object->setUserPointer(&s->proxy);
        }
        s->proxy = Proxy{s->trigger ? ProxyKind::Trigger : ProxyKind::Mesh, &b, s};
        s->object->setCollisionShape(s->shape.get());
        // Volumes take no surface: nothing pushes on them.
        int flags = moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        flags |= s->trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        s->object->setCollisionFlags(flags);
        btTransform t = toBt(b.pose) * toBt(s->local);
        s->object->setWorldTransform(t);
        s->object->setInterpolationWorldTransform(t);
        int group = s->trigger ? (moving ? kGroupTriggerMoving : kGroupTriggerStatic)
                               : (moving ? kGroupKinematic : kGroupStatic);
        world->addCollisionObject(s->object.get(), group, maskFor(group));
        s->object->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        s->objectInWorld = true;
    }
}

// ---- keeping poses in step ---------------------------------------------------------------

void WorldImpl::setOwnerPose(Body& b, const Pose& p) {
    b.owner->transform().setPosition(p.p);
    b.owner->transform().setRotation(p.q);
    b.pose = p;
    b.sig = chainSignature(*b.owner);
}

void WorldImpl::moveBody(Body& b, const Pose& to, bool jump, float dt) {
    if (!b.rigid && !b.follower) {
        // A fixed collider the game moves becomes a kinematic follower for good.
        b.follower = true;
        rebuild(b);
    }
    if (b.motion == Body::Motion::Kinematic && !jump) {
        float dist = glm::length(to.p - b.pose.p);
        // A turn over 1.5 rad: 2 acos(|dot|) > 1.5, taken without the arc
        // cosine away from the edge, where the comparison of cosines agrees.
        const float c = std::min(1.0f, std::fabs(glm::dot(to.q, b.pose.q)));
        const bool turned = std::fabs(c - kCosHalfJumpTurn) > 1e-4f ? c < kCosHalfJumpTurn
                                                                    : 2.0f * std::acos(c) > 1.5f;
        if (dist > kTeleportSpeed * dt || turned) jump = true;
    }
    btTransform t = shifted(to, b.com);
    b.rb->setWorldTransform(t);
    if (jump) b.rb->setInterpolationWorldTransform(t);
    if (b.dynamic()) b.rb->activate(true);
    b.pose = to;
    if (jump) {
        b.prev = b.curr = to;
        b.jumped = true;
    }
}

void WorldImpl::clampAngular(Body& b) {
    if (!b.rigid) return;
    btVector3 w = b.rb->getAngularVelocity();
    float max = std::max(b.rigid->maxAngularVelocity_, 0.0f);
    float len = w.length();
    if (len > max && len > 0) b.rb->setAngularVelocity(w * (max / len));
}

void WorldImpl::syncBeforeStep(Body& b, float dt) {
    uint32_t sig = chainSignature(*b.owner);
    if (sig != b.sig) {
        Pose now = worldPose(*b.owner);
        b.sig = sig;
        if (b.owner->transform().lossyScale() != b.ownerScale && !rescaleFixed(b)) {
            for (ColliderState* s : b.solids) s->shapeDirty = true;
            for (ColliderState* s : b.attached) s->shapeDirty = true;
            Pose keep = b.pose;
            rebuild(b);
            b.pose = keep;
        }
        if (!samePose(now, b.pose)) moveBody(b, now, b.rigid != nullptr, dt);
    }
    if (b.movePos || b.moveRot) {
        Pose target{b.movePos ? b.moveTarget.p : b.pose.p, b.moveRot ? b.moveTarget.q : b.pose.q};
        b.movePos = b.moveRot = false;
        moveBody(b, target, b.dynamic(), dt);
        b.writeBack = true;
    }
    if (b.motion == Body::Motion::Static) {
        ++fixedEpoch;  // queued as moved: the wheels' ground may have changed
        // Fixed colliders: only a change of parent matters until they move.
        for (ColliderState* s : b.solids)
            if (s->collider->object().parent() != s->homedParent) s->pending = pendingWork = true;
        for (ColliderState* s : b.attached)
            if (s->collider->object().parent() != s->homedParent) s->pending = pendingWork = true;
        return;
    }
    // Colliders that moved inside their body, or changed parents.
    bool reshaped = false;
    auto check = [&](ColliderState& s) {
        SceneObject& co = s.collider->object();
        if (co.parent() != s.homedParent) {
            s.pending = true;
            pendingWork = true;
            return;
        }
        if (&co == b.owner) return;
        uint32_t cs = chainSignature(co, b.owner);
        if (cs == s.chainSig) return;
        placeLocal(s, b);
        if (s.childIndex >= 0 && !b.compound) {
            bodyChanged(b);  // the body's own shape moved off its centre: rebuild
        } else if (s.childIndex >= 0) {
            b.compound->updateChildTransform(s.childIndex,
                                             btTransform(toBt(s.local.q), toBt(s.local.p - b.com)), false);
            reshaped = true;
        }
    };
    for (ColliderState* s : b.solids) check(*s);
    for (ColliderState* s : b.attached) check(*s);
    if (reshaped) {
        b.compound->recalculateLocalAabb();
        world->updateSingleAabb(b.rb.get());
    }
    if (b.motion != Body::Motion::Static) {
        for (ColliderState* s : b.attached)
            if (s->objectInWorld) s->object->setWorldTransform(toBt(b.pose) * toBt(s->local));
    }
    b.snapLazy = b.velocityStale;
    if (b.snapLazy) {
        b.snapFrom = b.kinFrom;
        b.snapTo = b.kinTo;
        b.snapStep = b.kinStep;
    } else {
        b.v0 = b.rb->getLinearVelocity();
        b.w0 = b.rb->getAngularVelocity();
    }
    b.c0 = b.rb->getCenterOfMassPosition();
    if (b.dynamic()) clampAngular(b);
}

// A fixed body whose scale is animated (a beam that grows and shrinks) takes
// its new size in place: its shapes are made again where they stand and its
// bounds refreshed, so Bullet keeps the object, its pairs and its manifolds,
// and the world's object lists (whose change brings back Bullet's full
// per-object passes for a step) stay as they are.
bool WorldImpl::rescaleFixed(Body& b) {
    if (b.rigid || b.follower || b.motion != Body::Motion::Static || !b.inWorld || b.dirty || !b.rb) return false;
    for (const auto* list : {&b.solids, &b.attached})
        for (const ColliderState* s : *list)
            if (s->kind == ColliderShape::Mesh || !s->shape || s->shapeDirty || s->pending) return false;
    for (const auto* list : {&b.solids, &b.attached})
        for (ColliderState* s : *list) {
            buildShape(*s, true);
            placeLocal(*s, b);
        }
    // The body's shape is a compound or its one collider's own, as rebuild()
    // chooses; a placement that would change that choice needs the rebuild.
    const bool direct = b.solids.size() == 1 && glm::length(b.solids[0]->local.p - b.com) < 1e-6f &&
                        std::fabs(b.solids[0]->local.q.w) > 1.0f - 1e-7f;
    if (!b.solids.empty() && direct != !b.compound) return false;
    ++colliderEpoch;
    b.ownerScale = b.owner->transform().lossyScale();
    if (b.compound) {
        for (ColliderState* s : b.solids)
            b.compound->updateChildTransform(s->childIndex, btTransform(toBt(s->local.q), toBt(s->local.p - b.com)),
                                             false);
        b.compound->recalculateLocalAabb();
    }
    if (!b.solids.empty()) world->updateSingleAabb(b.rb.get());
    for (ColliderState* s : b.attached) {
        if (!s->objectInWorld) continue;
        const btTransform t = toBt(b.pose) * toBt(s->local);
        s->object->setWorldTransform(t);
        s->object->setInterpolationWorldTransform(t);
        world->updateSingleAabb(s->object.get());
    }
    return true;
}

void WorldImpl::writeBack(Body& b) {
    bool moved = b.writeBack || (b.dynamic() && b.rb->isActive());
    b.writeBack = false;
    if (b.dynamic()) clampAngular(b);
    if (moved) {
        Pose p = toPose(b.rb->getWorldTransform());
        p.p -= p.q * b.com;
        setOwnerPose(b, p);
    }
    if (b.rigid && b.rigid->interpolation_ == Interpolation::Interpolate) {
        b.prev = b.curr;
        b.curr = b.pose;
    }
}

}  // namespace sk::phys
