// The one text form for values (see text.h).
#include "engine/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/handle.h"
#include "engine/scene_object.h"

namespace sk {

// Turns integers, floats, vectors, quaternions and scene objects into text at the end of a
// fixed-capacity line. The overloads reach this one directly or through each other, so the
// capacity check sits here alone: what doesn't fit is cut off silently, and a full buffer takes
// nothing more. Each number is first formatted in a local array big enough for its longest form.
void LineBuffer::append(std::string_view s) {
    size_t n = std::min(s.size(), kCapacity - size_);
    std::copy_n(s.data(), n, data_.data() + size_);
    size_ += n;
}

void LineBuffer::appendInteger(long long v) {
    char tmp[32];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    append(std::string_view(tmp, static_cast<size_t>(r.ptr - tmp)));
}

// Kept apart from the double overload because to_chars writes the shortest digits that read back
// as the same type: 0.1f gives 0.1, while widened to double it would give 0.10000000149011612.
void LineBuffer::append(float f) {
    char tmp[48];
    if (std::isnan(f)) return append(std::string_view("NaN"));
    if (std::isinf(f)) return append(std::string_view(f > 0 ? "Infinity" : "-Infinity"));
    auto r = std::to_chars(tmp, tmp + sizeof tmp, f);
    append(std::string_view(tmp, static_cast<size_t>(r.ptr - tmp)));
}

void LineBuffer::append(double d) {
    char tmp[48];
    if (std::isnan(d)) return append(std::string_view("NaN"));
    if (std::isinf(d)) return append(std::string_view(d > 0 ? "Infinity" : "-Infinity"));
    auto r = std::to_chars(tmp, tmp + sizeof tmp, d);
    append(std::string_view(tmp, static_cast<size_t>(r.ptr - tmp)));
}

static void appendFixed2(LineBuffer& b, float v) {
    char tmp[48];
    // The largest float takes 39 digits, a sign, a point and two decimals: 43 characters, so n
    // stays inside tmp.
    int n = std::snprintf(tmp, sizeof tmp, "%.2f", static_cast<double>(v));
    if (n > 0) b.append(std::string_view(tmp, static_cast<size_t>(n)));
}

void LineBuffer::append(const Vec2& v) {
    append('(');
    appendFixed2(*this, v.x);
    append(std::string_view(", "));
    appendFixed2(*this, v.y);
    append(')');
}

void LineBuffer::append(const Vec3& v) {
    append('(');
    appendFixed2(*this, v.x);
    append(std::string_view(", "));
    appendFixed2(*this, v.y);
    append(std::string_view(", "));
    appendFixed2(*this, v.z);
    append(')');
}

void LineBuffer::append(const Quat& q) {
    append('(');
    appendFixed2(*this, q.x);
    append(std::string_view(", "));
    appendFixed2(*this, q.y);
    append(std::string_view(", "));
    appendFixed2(*this, q.z);
    append(std::string_view(", "));
    appendFixed2(*this, q.w);
    append(')');
}

void LineBuffer::append(const SceneObject* o) {
    if (!o) return append(std::string_view("null"));
    append(std::string_view(o->name()));
}

// An empty handle's null pointer ends up as "null" in the pointer overload.
void LineBuffer::append(const Handle<SceneObject>& o) { append(o.get()); }

}  // namespace sk
