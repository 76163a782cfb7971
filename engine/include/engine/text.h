// The one text form for values in log lines and labels:
// integers in plain decimal; floats in the shortest form that reads back to the
// same value (90, 59.9, 1e-05); booleans True / False; vectors "(x, y, z)" with
// two decimals each; scene objects by name.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/math.h"

namespace sk {

class SceneObject;
template <class T>
class Handle;

// Appends into a fixed buffer so that building a log line never allocates.
// Text past the capacity is cut off.
class LineBuffer {
public:
    static constexpr size_t kCapacity = 1024;

    void append(std::string_view s);
    void append(const char* s) { append(std::string_view(s)); }
    void append(const std::string& s) { append(std::string_view(s)); }
    void append(char c) { append(std::string_view(&c, 1)); }
    void append(bool b) { append(std::string_view(b ? "True" : "False")); }
    void append(float f);
    void append(double d);
    void append(const Vec2& v);
    void append(const Vec3& v);
    void append(const Quat& q);
    void append(const SceneObject* o);
    void append(const SceneObject& o) { append(&o); }
    void append(const Handle<SceneObject>& o);
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    void append(T v) {
        appendInteger(static_cast<long long>(v));
    }

    std::string_view view() const { return std::string_view(data_.data(), size_); }
    std::string str() const { return std::string(view()); }
    void clear() { size_ = 0; }

private:
    void appendInteger(long long v);
    std::array<char, kCapacity> data_{};
    size_t size_ = 0;
};

template <class... Args>
std::string toText(const Args&... args) {
    LineBuffer b;
    (b.append(args), ...);
    return b.str();
}

}  // namespace sk
