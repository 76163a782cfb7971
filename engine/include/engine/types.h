// Component types: their names, fields and operations, declared once per class.
//
// Every component class starts with SK_TYPE(Class, Base) and may declare
//
//     static void describe(sk::TypeBuilder<Class>& t) {
//         t.field("speed", &Class::speed);          // filled from scene files
//         t.op("ShowGameComplete", &Class::ShowGameComplete);  // callable by name
//     }
//
// Fields serve scene files (by the game's own field names) and copies of objects
// (references inside a copied tree are remapped to the copy). Operations serve
// delayed calls, messages and button bindings, which all look them up by name.
// Types are listed for scene files by registerType<Class>() (see registry.h).
#pragma once

#include <cstdint>
#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"

namespace sk {

class Component;
class Behaviour;
struct TypeInfo;

// ---- operations -------------------------------------------------------------

enum class ArgKind { None, Int, Float, Bool, String, Object };

// The argument of an operation called by name.
struct OpArg {
    ArgKind kind = ArgKind::None;
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    ObjectRef o;

    static OpArg ofInt(int v) { OpArg a; a.kind = ArgKind::Int; a.i = v; return a; }
    static OpArg ofFloat(float v) { OpArg a; a.kind = ArgKind::Float; a.f = v; return a; }
    static OpArg ofBool(bool v) { OpArg a; a.kind = ArgKind::Bool; a.b = v; return a; }
    static OpArg ofString(std::string v) { OpArg a; a.kind = ArgKind::String; a.s = std::move(v); return a; }
    static OpArg ofObject(ObjectRef v) { OpArg a; a.kind = ArgKind::Object; a.o = v; return a; }
};

const char* argKindName(ArgKind k);

// A button or pointer binding: calls `operation` of the component of type
// `type` on `target` (reaching it even while the target is inactive).
struct Binding {
    ObjectRef target;
    std::string type;
    std::string operation;
    OpArg arg;
    // Calls it; logs and returns false if the target, component or operation is missing.
    bool fire() const;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const OpArg&)> invoke;
};

// ---- values of fields -------------------------------------------------------

enum class ValueKind { Int, Float, Bool, String, Vec2, Vec3, Color, Quat, Enum, Object, Component, Array, Struct, Binding };

struct StructInfo;

// Describes a field's C++ type to the scene loader and the copier.
struct ValueType {
    ValueKind kind;
    const char* cppName = "";
    // Int and Enum: write and read through the actual integer width.
    void (*setInt)(void*, long long) = nullptr;
    long long (*getInt)(const void*) = nullptr;
    int enumCount = 0;  // Enum: number of values if known (0: any non-negative)
    // Component references: the referenced type.
    const TypeInfo* (*componentType)() = nullptr;
    // Arrays.
    const ValueType* element = nullptr;
    size_t (*arraySize)(const void*) = nullptr;
    void (*arrayResize)(void*, size_t) = nullptr;
    void* (*arrayAt)(void*, size_t) = nullptr;
    // Structs.
    const StructInfo* (*structInfo)() = nullptr;
};

// The values a number field may take (for a vector or array field, each of its
// numbers); a scene file giving one outside is refused at validation:
//   t.field("mass", &RigidBody::mass_, FieldRange::above(0, 1e7));
struct FieldRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool aboveMin = false;  // strictly greater than min

    static constexpr FieldRange atLeast(double lo, double hi = std::numeric_limits<double>::infinity()) {
        return FieldRange{lo, hi, false};
    }
    static constexpr FieldRange above(double lo, double hi = std::numeric_limits<double>::infinity()) {
        return FieldRange{lo, hi, true};
    }
    bool bounded() const { return aboveMin || min > -std::numeric_limits<double>::infinity() || max < std::numeric_limits<double>::infinity(); }
    bool contains(double v) const { return (aboveMin ? v > min : v >= min) && v <= max; }
    // "above 0 and at most 10000000", for messages.
    std::string text() const;
};

struct FieldInfo {
    std::string name;
    const ValueType* type;
    // Address of the field inside its owner (a component of the declaring type
    // already cast to it, or a struct).
    std::function<void*(void*)> access;
    FieldRange range;
};

// A check of a whole struct or component after its fields are read (fields
// that must agree with each other). Returns the problem, or empty; `field`
// receives the field it concerns.
// (A component type that needs to look at the rest of the file declares
// checkFields(FieldCheck&) instead; see below.)
using WholeCheck = std::function<std::string(const void* self, std::string& field)>;

struct StructInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    WholeCheck check;  // from a `bool validate(std::string& error) const` of the struct
    const FieldInfo* findField(std::string_view n) const;
};

// Enumerations may declare how many values they have for validation:
//   template <> inline constexpr int sk::enumCount<MyEnum> = 3;
template <class E>
inline constexpr int enumCount = 0;

template <class V>
const ValueType& valueTypeOf();

template <class S>
class StructBuilder {
public:
    explicit StructBuilder(StructInfo& info) : info_(info) {}
    template <class V>
    StructBuilder& field(std::string name, V S::*member, FieldRange range = {}) {
        info_.fields.push_back(FieldInfo{std::move(name), &valueTypeOf<V>(),
                                         [member](void* o) -> void* { return &(static_cast<S*>(o)->*member); },
                                         range});
        return *this;
    }

private:
    StructInfo& info_;
};

// A plain struct used as a field declares: static void describe(sk::StructBuilder<S>&);
template <class S>
const StructInfo& structInfoOf() {
    static const StructInfo info = [] {
        StructInfo i;
        StructBuilder<S> b(i);
        S::describe(b);
        if constexpr (requires(const S& v, std::string& e) { { v.validate(e) } -> std::same_as<bool>; })
            i.check = [](const void* self, std::string&) {
                std::string e;
                return static_cast<const S*>(self)->validate(e) ? std::string() : e;
            };
        return i;
    }();
    return info;
}

template <class T>
const TypeInfo& typeOf();

namespace detail {
template <class T>
struct IsArray : std::false_type {};
template <class E>
struct IsArray<std::vector<E>> : std::true_type {
    using Element = E;
};
template <class E>
struct IsArray<Array<E>> : std::true_type {
    using Element = E;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Handle<T>> : std::true_type {
    using Target = T;
};
}  // namespace detail

template <class V>
const ValueType& valueTypeOf() {
    static const ValueType vt = [] {
        ValueType t{ValueKind::Int};
        if constexpr (std::is_same_v<V, bool>) {
            t.kind = ValueKind::Bool;
        } else if constexpr (std::is_enum_v<V>) {
            t.kind = ValueKind::Enum;
            t.enumCount = enumCount<V>;
            t.setInt = [](void* p, long long v) { *static_cast<V*>(p) = static_cast<V>(v); };
            t.getInt = [](const void* p) { return static_cast<long long>(*static_cast<const V*>(p)); };
        } else if constexpr (std::is_integral_v<V>) {
            t.kind = ValueKind::Int;
            t.setInt = [](void* p, long long v) { *static_cast<V*>(p) = static_cast<V>(v); };
            t.getInt = [](const void* p) { return static_cast<long long>(*static_cast<const V*>(p)); };
        } else if constexpr (std::is_same_v<V, float>) {
            t.kind = ValueKind::Float;
        } else if constexpr (std::is_same_v<V, std::string>) {
            t.kind = ValueKind::String;
        } else if constexpr (std::is_same_v<V, Vec2>) {
            t.kind = ValueKind::Vec2;
        } else if constexpr (std::is_same_v<V, Vec3>) {
            t.kind = ValueKind::Vec3;
        } else if constexpr (std::is_same_v<V, Color>) {
            t.kind = ValueKind::Color;
        } else if constexpr (std::is_same_v<V, Quat>) {
            t.kind = ValueKind::Quat;
        } else if constexpr (std::is_same_v<V, Binding>) {
            t.kind = ValueKind::Binding;
        } else if constexpr (std::is_same_v<V, Handle<SceneObject>>) {
            t.kind = ValueKind::Object;
        } else if constexpr (detail::IsRef<V>::value) {
            t.kind = ValueKind::Component;
            t.componentType = [] { return &typeOf<typename detail::IsRef<V>::Target>(); };
        } else if constexpr (detail::IsArray<V>::value) {
            using E = typename detail::IsArray<V>::Element;
            t.kind = ValueKind::Array;
            t.element = &valueTypeOf<E>();
            t.arraySize = [](const void* p) { return static_cast<const V*>(p)->size(); };
            t.arrayResize = [](void* p, size_t n) { static_cast<V*>(p)->resize(n); };
            t.arrayAt = [](void* p, size_t i) -> void* { return &static_cast<V*>(p)->at(i); };
        } else {
            static_assert(requires(StructBuilder<V>& b) { V::describe(b); },
                          "field type must be a number, bool, string, vector, colour, quaternion, enum, "
                          "reference, array, or a struct with describe(StructBuilder&)");
            t.kind = ValueKind::Struct;
            t.structInfo = [] { return &structInfoOf<V>(); };
        }
        return t;
    }();
    return vt;
}

// ---- checks of whole components ----------------------------------------------

// What a component type's own check may ask about the data it was read from,
// for rules the field kinds cannot state (keys in time order, names that must
// match, paths to children). A type declares
//     void checkFields(sk::FieldCheck& check) const;
// and the scene validator calls it once the fields are written.
class FieldCheck {
public:
    // Bad data in `field` ("clips[0].tracks[2].path").
    virtual void error(std::string_view field, std::string message) = 0;
    // False if no object is at `path` under the checked component's object ("" is
    // the object itself, "Door/Left" a grandchild); otherwise `types` receives
    // the types of the components on it.
    virtual bool findObject(std::string_view path, std::vector<const TypeInfo*>& types) const = 0;

protected:
    ~FieldCheck() = default;
};

// ---- types --------------------------------------------------------------------

enum HookBits : uint32_t {
    kHookFirstFrame = 1u << 0,
    kHookEveryFrame = 1u << 1,
    kHookAfterFrame = 1u << 2,
    kHookPhysicsStep = 1u << 3,
    kHookTriggers = 1u << 4,
    kHookCollisions = 1u << 5,
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    bool isBehaviour = false;
    uint32_t hooks = 0;  // which frame hooks the type overrides
    std::unique_ptr<Component> (*create)() = nullptr;
    std::unique_ptr<Component> (*clone)(const Component&) = nullptr;  // null if not copyable
    void* (*cast)(Component*) = nullptr;  // to the declaring type, for field access
    std::vector<FieldInfo> fields;        // declared by this type (bases hold theirs)
    std::vector<OpInfo> ops;
    void (*checkFields)(const Component&, FieldCheck&) = nullptr;  // see FieldCheck
    WholeCheck check;                     // on the type cast to itself; bases hold theirs

    bool isA(const TypeInfo& other) const {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
    const OpInfo* findOp(std::string_view n) const;
    // Finds a field here or in a base; `owner` receives the declaring type.
    const FieldInfo* findField(std::string_view n, const TypeInfo** owner = nullptr) const;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class V, class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& field(std::string name, V C::*member, FieldRange range = {}) {
        info_.fields.push_back(FieldInfo{std::move(name), &valueTypeOf<V>(),
                                         [member](void* o) -> void* { return &(static_cast<T*>(o)->*member); },
                                         range});
        return *this;
    }

    // Fields that must agree with each other, checked once all are read:
    // std::string C::checkFields(std::string& field) const returns the problem or "".
    template <class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& check(std::string (C::*fn)(std::string& field) const) {
        info_.check = [fn](const void* self, std::string& field) {
            return (static_cast<const T*>(self)->*fn)(field);
        };
        return *this;
    }

    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)()) {
        info_.ops.push_back(OpInfo{std::move(name), ArgKind::None,
                                   [fn](Component& c, const OpArg&) { (self(c).*fn)(); }});
        return *this;
    }
    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)(int)) {
        info_.ops.push_back(OpInfo{std::move(name), ArgKind::Int,
                                   [fn](Component& c, const OpArg& a) { (self(c).*fn)(a.i); }});
        return *this;
    }
    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)(float)) {
        info_.ops.push_back(OpInfo{std::move(name), ArgKind::Float,
                                   [fn](Component& c, const OpArg& a) { (self(c).*fn)(a.f); }});
        return *this;
    }
    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)(bool)) {
        info_.ops.push_back(OpInfo{std::move(name), ArgKind::Bool,
                                   [fn](Component& c, const OpArg& a) { (self(c).*fn)(a.b); }});
        return *this;
    }
    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)(const std::string&)) {
        info_.ops.push_back(OpInfo{std::move(name), ArgKind::String,
                                   [fn](Component& c, const OpArg& a) { (self(c).*fn)(a.s); }});
        return *this;
    }
    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)(ObjectRef)) {
        info_.ops.push_back(OpInfo{std::move(name), ArgKind::Object,
                                   [fn](Component& c, const OpArg& a) { (self(c).*fn)(a.o); }});
        return *this;
    }

private:
    static T& self(Component& c) { return *static_cast<T*>(typeOf<T>().cast(&c)); }
    TypeInfo& info_;
};

namespace detail {
template <class T>
constexpr uint32_t hookMaskOf() {
    uint32_t m = 0;
    if constexpr (requires { &T::everyFrame; })
        if (!std::is_same_v<decltype(&T::everyFrame), void (Behaviour::*)()>) m |= kHookEveryFrame;
    if constexpr (requires { &T::afterFrame; })
        if (!std::is_same_v<decltype(&T::afterFrame), void (Behaviour::*)()>) m |= kHookAfterFrame;
    if constexpr (requires { &T::physicsStep; })
        if (!std::is_same_v<decltype(&T::physicsStep), void (Behaviour::*)()>) m |= kHookPhysicsStep;
    return m;
}
template <class T>
TypeInfo buildTypeInfo();
}  // namespace detail

// The type record of a component class. Component and Behaviour themselves are roots.
template <class T>
const TypeInfo& typeOf() {
    static const TypeInfo info = detail::buildTypeInfo<T>();
    return info;
}

}  // namespace sk

// Opens a component class: names the type and its base class.
#define SK_TYPE(Class, BaseClass)                                  \
public:                                                            \
    using Base = BaseClass;                                        \
    static constexpr const char* kTypeName = #Class;               \
    const ::sk::TypeInfo& type() const override { return ::sk::typeOf<Class>(); } \
                                                                   \
private:
