// Colliders: the shapes of the physical world. A collider on an object with a
// rigid body, or on any descendant of it (down to the next rigid body), is part
// of that body: all of them form one compound shape and never report events
// against each other. Colliders on objects without a body are fixed to their
// object; when the object is moved (a path-moved car, a walking passenger, the
// character on foot) the collider follows its transform as a kinematic body.
// All colliders on one such object form one body.
//
// Switching a collider off, deactivating its object or destroying it takes it
// out of the world at once and silently: volumes it was in send no leave.
// A collider takes its object's layer, read live (see PhysicsWorld for the
// layer rules); its shape takes the object's scale when it enters the world.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/physics/physics_material.h"

namespace sk {

class RigidBody;

namespace phys {
struct ColliderState;
struct Body;
struct WheelState;
class WorldImpl;

// A pointer to layer-private state that a copy of its component does not share.
template <class T>
struct StatePtr {
    T* p = nullptr;
    StatePtr() = default;
    StatePtr(const StatePtr&) {}
    StatePtr& operator=(const StatePtr&) { return *this; }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};
}  // namespace phys

enum class ColliderShape : uint8_t { Box, Sphere, Capsule, Mesh };

class Collider : public Component {
    SK_TYPE(Collider, Component)
public:
    Collider() = default;
    Collider(const Collider&) = default;
    ~Collider() override;

    static void describe(TypeBuilder<Collider>& t) {
        t.field("isTrigger", &Collider::isTrigger_);
        t.field("material", &Collider::material_);
    }

    virtual ColliderShape shape() const = 0;

    // A trigger volume reports enter / stay / leave and pushes nothing; rays
    // never hit it.
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on);
    PhysicsMaterial* material() const { return material_.get(); }
    void setMaterial(PhysicsMaterial* m);
    // The body this collider belongs to, or null (a fixed or transform-moved collider).
    RigidBody* attachedRigidbody() const;

    void onEnable() override;
    void onDisable() override;

    phys::ColliderState* state() const { return state_.p; }

protected:
    // Shape fields changed at run time: the body is rebuilt before the next step.
    void shapeChanged();

private:
    friend class phys::WorldImpl;
    bool isTrigger_ = false;
    Ref<PhysicsMaterial> material_;
    phys::StatePtr<phys::ColliderState> state_;
};

class BoxCollider final : public Collider {
    SK_TYPE(BoxCollider, Collider)
public:
    static void describe(TypeBuilder<BoxCollider>& t) {
        t.field("center", &BoxCollider::center_);
        t.field("size", &BoxCollider::size_, FieldRange::atLeast(0));
    }
    ColliderShape shape() const override { return ColliderShape::Box; }
    Vec3 center() const { return center_; }
    Vec3 size() const { return size_; }
    void setCenter(const Vec3& c) { center_ = c, shapeChanged(); }
    void setSize(const Vec3& s) { size_ = s, shapeChanged(); }

private:
    Vec3 center_{0};
    Vec3 size_{1};
};

class SphereCollider final : public Collider {
    SK_TYPE(SphereCollider, Collider)
public:
    static void describe(TypeBuilder<SphereCollider>& t) {
        t.field("center", &SphereCollider::center_);
        t.field("radius", &SphereCollider::radius_, FieldRange::atLeast(0));
    }
    ColliderShape shape() const override { return ColliderShape::Sphere; }
    Vec3 center() const { return center_; }
    float radius() const { return radius_; }
    void setCenter(const Vec3& c) { center_ = c, shapeChanged(); }
    void setRadius(float r) { radius_ = r, shapeChanged(); }

private:
    Vec3 center_{0};
    float radius_ = 0.5f;
};

// A capsule along one local axis (0 = X, 1 = Y, 2 = Z); `height` is the whole
// length, caps included.
class CapsuleCollider final : public Collider {
    SK_TYPE(CapsuleCollider, Collider)
public:
    static void describe(TypeBuilder<CapsuleCollider>& t) {
        t.field("center", &CapsuleCollider::center_);
        t.field("radius", &CapsuleCollider::radius_, FieldRange::atLeast(0));
        t.field("height", &CapsuleCollider::height_, FieldRange::atLeast(0));
        t.field("direction", &CapsuleCollider::direction_, FieldRange::atLeast(0, 2));
    }
    ColliderShape shape() const override { return ColliderShape::Capsule; }
    Vec3 center() const { return center_; }
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void setCenter(const Vec3& c) { center_ = c, shapeChanged(); }
    void setRadius(float r) { radius_ = r, shapeChanged(); }
    void setHeight(float h) { height_ = h, shapeChanged(); }
    void setDirection(int axis) { direction_ = axis, shapeChanged(); }

private:
    Vec3 center_{0};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// A static triangle mesh (roads, tracks, ramps), in the object's local frame.
// Without triangles or a mesh name of its own it uses the inline mesh of the
// MeshRenderer on its object, so a road is written once.
// Triangles are solid from their front side, the side that the normal
// (v1 - v0) x (v2 - v0) points to: rays hit them from there only. A mesh on a
// rigid body that is not kinematic takes no part in the simulation (logged).
class MeshCollider final : public Collider {
    SK_TYPE(MeshCollider, Collider)
public:
    static void describe(TypeBuilder<MeshCollider>& t) {
        t.field("mesh", &MeshCollider::mesh_);
        t.field("vertices", &MeshCollider::vertices_);
        t.field("triangles", &MeshCollider::triangles_);
        t.check(&MeshCollider::checkFields);
    }
    // The triangles are whole and index the vertices (checked when a scene file is read).
    std::string checkFields(std::string& field) const;
    ColliderShape shape() const override { return ColliderShape::Mesh; }
    // Vertex positions and three indices per triangle. Bad indices drop their
    // triangle (logged when the collider enters the world).
    void setMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    // A named mesh asset, resolved through the mesh source when the collider
    // enters the world (if it has no vertices of its own).
    const std::string& meshName() const { return mesh_; }

    // Where named meshes come from (the content layer installs it).
    using MeshSource = std::function<bool(const std::string& name, std::vector<Vec3>& vertices,
                                          std::vector<int>& triangles)>;
    static void setMeshSource(MeshSource source);
    static bool resolveMesh(const std::string& name, std::vector<Vec3>& vertices, std::vector<int>& triangles);

private:
    std::string mesh_;
    std::vector<Vec3> vertices_;
    std::vector<int> triangles_;
};

}  // namespace sk
