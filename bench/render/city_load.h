// A synthetic city round the camera, until the real city kit exists: 60 box
// buildings and 200 props (100 trees of trunk and crown, 100 lamp posts) as
// one static part, and 12 cars with blob shadows driving up and down the
// street, all within the art brief's sizes and palette.
#pragma once

#include <vector>

#include "engine/engine.h"

namespace benchcity {

class CityLoad {
public:
    // Lays the street out from `origin` along `forward` (horizontal).
    // `merged`: the buildings and props as one static part (else drawn one by one).
    void build(sk::Engine& engine, sk::Vec3 origin, sk::Vec3 forward, bool merged = true);
    // Moves the cars to where they are at `seconds`.
    void drive(float seconds);

private:
    struct Car {
        sk::SceneObject* object;
        float lane;   // metres to the right of the street's centre line
        float start;  // metres along the street at time 0
        float speed;  // metres a second, negative driving back
    };
    sk::Vec3 origin_{0}, forward_{0, 0, 1}, right_{1, 0, 0};
    std::vector<Car> cars_;
};

}  // namespace benchcity
