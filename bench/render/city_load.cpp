/*
 * Lays out a street of simple shapes round a starting point and drives cars along it. build()
 * fixes the street's axes, and from then on things are placed by metres to the side and metres
 * along. The scenery hangs under one City object, while the cars stand outside it because they
 * move. drive() works out each car's place from the time alone, so calls may skip or repeat times
 * without drift.
 */
#include "city_load.h"

#include <cmath>

#include "engine/random.h"
#include "engine/visual/visuals.h"

namespace benchcity {

namespace {

// Each byte of 0xRRGGBB becomes a channel from 0 to 1: 0xC8644B has a red byte of 200, giving
// about 0.78.
std::shared_ptr<sk::Material> material(const char* name, uint32_t rgb) {
    auto m = sk::Material::create(name);
    m->setColor(sk::Color{static_cast<float>(rgb >> 16 & 255) / 255, static_cast<float>(rgb >> 8 & 255) / 255,
                          static_cast<float>(rgb & 255) / 255, 1});
    return m;
}

sk::SceneObject& part(sk::Engine& e, const char* name, sk::SceneObject* parent, sk::Vec3 at, sk::Vec3 size, float yaw,
                      sk::PrimitiveShape shape, std::shared_ptr<sk::Material> m) {
    sk::SceneObject& o = e.createObject(name, parent);
    o.transform().setLocalPosition(at);
    o.transform().setLocalScale(size);
    o.transform().setLocalEulerAngles(sk::Vec3(0, yaw, 0));
    auto& r = o.add<sk::MeshRenderer>();
    r.shape = shape;
    r.setSharedMaterial(std::move(m));
    return o;
}

}  // namespace

void CityLoad::build(sk::Engine& e, sk::Vec3 origin, sk::Vec3 forward, bool merged) {
    // The direction needs a horizontal part: straight up or down would leave a zero vector, which
    // cannot be normalised.
    forward.y = 0;
    forward_ = glm::normalize(forward);
    // A quarter turn in the ground plane: forward +Z gives right +X, forward +X gives right -Z.
    right_ = sk::Vec3(forward_.z, 0, -forward_.x);
    origin_ = origin;
    origin_.y = 0;
    const float yaw = std::atan2(forward_.x, forward_.z) * sk::kRad2Deg;
    auto at = [&](float side, float along, float up) { return origin_ + right_ * side + forward_ * along + sk::Vec3(0, up, 0); };

    const std::shared_ptr<sk::Material> facades[6] = {material("Brick", 0xC8644B), material("Cream", 0xEAD9B8),
                                                      material("Teal", 0x5FA8A0),  material("Slate", 0x7C8DA6),
                                                      material("Ochre", 0xD9A441), material("White", 0xF4F1EA)};
    auto trunk = material("Trunk", 0x7A5538), leaves = material("Leaves", 0x4E9A47), metal = material("Metal", 0xA9AFB7);
    sk::SceneObject& city = e.createObject("City");
    if (merged) city.add<sk::StaticGeometry>();
    // The fixed seed repeats the same street on each build. Buildings, trees and cars draw from it
    // in turn, so one draw more or less changes what comes after.
    sk::Random random(7);
    // Buildings: 30 a side, 2 to 8 floors of 3.2 m, set back behind a 3 m pavement.
    for (int i = 0; i < 60; ++i) {
        // Even i goes left and odd i right, and i / 2 puts both at the same distance: buildings 0
        // and 1 at -60, 2 and 3 at -45.
        const float side = i % 2 ? 1.0f : -1.0f;
        const float width = random.range(9.0f, 14.0f), depth = random.range(10.0f, 16.0f);
        const float height = 3.2f * static_cast<float>(random.range(2, 9));
        const float along = 15.0f * static_cast<float>(i / 2) - 60;
        part(e, "Building", &city, at(side * (6.5f + depth / 2), along, height / 2), sk::Vec3(width, height, depth), yaw,
             sk::PrimitiveShape::Box, facades[i % 6]);
    }
    // Trees and lamp posts along the pavements.
    for (int i = 0; i < 50; ++i) {
        const float side = i % 2 ? 1.0f : -1.0f, along = 9.0f * static_cast<float>(i) - 60;
        const float h = random.range(5.0f, 9.0f);
        part(e, "Trunk", &city, at(side * 5, along, h * 0.3f), sk::Vec3(0.5f, h * 0.3f, 0.5f), yaw,
             sk::PrimitiveShape::Cylinder, trunk);
        part(e, "Crown", &city, at(side * 5, along, h * 0.7f), sk::Vec3(h * 0.45f), yaw, sk::PrimitiveShape::Sphere,
             leaves);
    }
    for (int i = 0; i < 100; ++i) {
        const float side = i % 2 ? 1.0f : -1.0f, along = 4.5f * static_cast<float>(i) - 58;
        part(e, "Lamp", &city, at(side * 4.2f, along, 3), sk::Vec3(0.3f, 3, 0.3f), yaw, sk::PrimitiveShape::Cylinder,
             metal);
    }
    // Cars: two lanes each way.
    const std::shared_ptr<sk::Material> liveries[4] = {material("Red", 0xD7423A), material("Blue", 0x2F6DB5),
                                                       material("Yellow", 0xF2B91E), material("Green", 0x3E9A5C)};
    cars_.clear();
    for (int i = 0; i < 12; ++i) {
        const bool back = i % 2 == 1;
        sk::SceneObject& car = part(e, "Car", nullptr, origin_, sk::Vec3(1.8f, 1.5f, 4.3f), yaw, sk::PrimitiveShape::Box,
                                    liveries[i % 4]);
        auto& blob = car.add<sk::BlobShadow>();
        blob.size = sk::Vec2(1.8f, 4.3f);
        blob.offset = sk::Vec3(0, -0.5f, 0);  // in the scaled frame: the body's bottom
        // Odd cars drive back in the left lanes. Each pair shares a start, from -40 for cars 0 and
        // 1 to 110 for 10 and 11.
        cars_.push_back(Car{&car, back ? -1.75f : 1.75f, 30.0f * static_cast<float>(i / 2) - 40,
                            back ? -random.range(8.0f, 14.0f) : random.range(8.0f, 14.0f)});
    }
    drive(0);
}

void CityLoad::drive(float seconds) {
    for (const Car& c : cars_) {
        // Up and down a 300 m stretch.
        float along = std::fmod(c.start + c.speed * seconds + 60, 300.0f);
        // fmod keeps the sign of its first argument, so cars driving back need this: start -40 and
        // speed -10 at 3 s give -10, then 290, which is 230 m along.
        if (along < 0) along += 300;
        c.object->transform().setLocalPosition(origin_ + right_ * c.lane + forward_ * (along - 60) + sk::Vec3(0, 0.75f, 0));
    }
}

}  // namespace benchcity
