// What one frame is drawn through: the camera's matrices and the scene's
// lighting, worked out once and read by every pass.
#pragma once

#include <array>

#include "engine/math.h"
#include "engine/visual/camera.h"

namespace sk::gfx {

struct PointLightView {
    Vec3 position{0};
    float range = 10;
    Vec3 color{0};
};

struct FrameView {
    int width = 1280;
    int height = 720;
    bool hasCamera = false;
    Mat4 view{1};
    Mat4 projection{1};
    Mat4 viewProj{1};
    Vec3 cameraPosition{0};
    Vec3 cameraForward{0, 0, 1};
    float nearClip = 0.3f;
    float farClip = 1000;
    float fieldOfView = 60;
    uint32_t cullingMask = 0xffffffffu;
    CameraClear clear = CameraClear::Sky;
    Color clearColor{0.19f, 0.3f, 0.47f, 1};
    std::array<Vec4, 6> frustum{};  // planes: dot(xyz, p) + w >= 0 inside

    // Lighting.
    bool hasSun = false;
    Vec3 sunDirection{0, -1, 0};  // the way the light travels
    Vec3 sunColor{0};
    bool shadows = false;
    Mat4 shadowMatrix{1};
    float shadowTexel = 1.0f / 2048;
    Vec3 skyAmbient{0.34f, 0.36f, 0.4f};
    Vec3 groundAmbient{0.17f, 0.16f, 0.15f};
    Vec3 zenith{0.22f, 0.42f, 0.78f};
    Vec3 horizon{0.72f, 0.8f, 0.9f};
    Vec3 ground{0.3f, 0.29f, 0.27f};
    Vec3 fogColor{0.72f, 0.8f, 0.9f};
    // Distance fog: none before fogStart metres, all horizon colour from fogEnd.
    float fogStart = 250;
    float fogEnd = 850;
    int pointCount = 0;
    std::array<PointLightView, 4> points{};

    // Pixels a metre covers one metre in front of the camera (the drawn
    // height over the view's height there); 0 turns the detail test off.
    float pixelsPerMetre = 0;
    // A thing whose bounding radius covers less than this many pixels on
    // screen shows as a speck at most: it is left out.
    static constexpr float kDetailPixels = 1.25f;

    bool sphereVisible(const Vec3& centre, float radius) const {
        for (const Vec4& p : frustum)
            if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
        return true;
    }
    // In view and big enough on screen to be worth its triangles.
    bool sphereWorthDrawing(const Vec3& centre, float radius) const {
        if (!sphereVisible(centre, radius)) return false;
        if (pixelsPerMetre <= 0) return true;
        const Vec3 d = centre - cameraPosition;
        const float r = radius * pixelsPerMetre;
        return r * r >= kDetailPixels * kDetailPixels * glm::dot(d, d);
    }
};

}  // namespace sk::gfx
