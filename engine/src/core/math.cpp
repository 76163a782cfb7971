// Euler-angle conversions and small scalar helpers for the engine's frame.
#include "engine/math.h"

#include <algorithm>
#include <cmath>

namespace sk {

Quat angleAxis(float degrees, const Vec3& axis) {
    float len = glm::length(axis);
    if (len <= 0) return identityQuat();
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

// angleAxis about a unit axis, whose length and division by it change nothing.
static Quat turnAbout(float degrees, const Vec3& unitAxis) { return glm::angleAxis(degrees * kDeg2Rad, unitAxis); }

Quat quatFromEuler(const Vec3& d) {
    // Applied Z first, then X, then Y: q = qy * qx * qz.
    Quat qx = turnAbout(d.x, Vec3(1, 0, 0));
    Quat qy = turnAbout(d.y, Vec3(0, 1, 0));
    Quat qz = turnAbout(d.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    // Values a hair below 360 from rounding read as 0, not 359.99999.
    if (a > 359.9999f) a = 0;
    return a;
}

Vec3 eulerFromQuat(const Quat& qin) {
    Quat q = glm::normalize(qin);
    // Matrix of R = Ry * Rx * Rz; the elements used:
    // m12 (row 1, col 2) = -sin(x)
    // m02 = cos x sin y, m22 = cos x cos y
    // m10 = cos x sin z, m11 = cos x cos z
    glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
    float m12 = m[2][1];
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float x, y, z;
    if (std::fabs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: pitch of +-90 degrees; put all the remaining turn in yaw.
        x = sx > 0 ? kPi / 2 : -kPi / 2;
        z = 0;
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return Vec3(wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg));
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = normalizedOrZero(forward);
    if (glm::length(f) == 0) return identityQuat();
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // forward parallel to up: pick any right vector
        r = glm::cross(Vec3(1, 0, 0), f);
        if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: images of X, Y, Z
    return glm::normalize(glm::quat_cast(m));
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
float repeat(float t, float length) {
    if (length == 0) return 0;
    return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}
float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }
Quat slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, clamp01(t)); }
float magnitude(const Vec3& v) { return glm::length(v); }
Vec3 normalizedOrZero(const Vec3& v) {
    float l = glm::length(v);
    return l > 1e-12f ? v / l : Vec3(0);
}
float angleBetween(const Vec3& a, const Vec3& b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-12f || lb < 1e-12f) return 0;
    float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

}  // namespace sk
