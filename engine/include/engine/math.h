// Vectors, quaternions and colours.
// The frame: Y up, Z forward, X right (left-handed); a camera looks along +Z.
// Rotations use the ordinary quaternion and matrix formulas, so a positive yaw
// (about Y) turns +Z towards +X and a positive roll (about Z) turns +X towards +Y.
// Euler angles are in degrees and applied Z, then X, then Y (roll, pitch, yaw);
// reading them back gives each in [0, 360).
#pragma once

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sk {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // glm stores (x, y, z, w); construct with Quat(w, x, y, z)
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline Quat identityQuat() { return Quat(1, 0, 0, 0); }

// Rotation from Euler angles in degrees (applied Z, then X, then Y).
Quat quatFromEuler(const Vec3& degrees);
// Euler angles in degrees, each in [0, 360), of a rotation.
Vec3 eulerFromQuat(const Quat& q);
// Rotation of `degrees` about `axis` (need not be unit length).
Quat angleAxis(float degrees, const Vec3& axis);
// Rotation whose +Z looks along `forward` with +Y as close to `up` as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

inline Vec3 rotate(const Quat& q, const Vec3& v) { return q * v; }

float clamp01(float v);
float lerp(float a, float b, float t);          // t clamped to [0, 1]
float moveTowards(float current, float target, float maxDelta);
float deltaAngle(float current, float target);  // shortest difference in degrees, in [-180, 180]
float repeat(float t, float length);            // t modulo length, in [0, length)
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
Quat slerp(const Quat& a, const Quat& b, float t);
float magnitude(const Vec3& v);
Vec3 normalizedOrZero(const Vec3& v);
// Angle in degrees between two vectors, in [0, 180].
float angleBetween(const Vec3& a, const Vec3& b);

}  // namespace sk
