// Validation: component types, fields and references, all checked before the
// scene manager tears the running scene down.
#include "scenefile/scene_validator.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "engine/registry.h"
#include "scenefile/json_values.h"

namespace sk::scenefile {

namespace {

// Checks a scene document against the registered types and builds its components in the same pass:
// a value is checked as it is written into a detached component. prepareScene runs one Validator,
// which first indexes paths, ids and component types for the whole document, so a reference may
// point forward to an object not yet visited. prepareComponent then creates each component and
// hands its fields to write, which recurses through arrays and structs. References cannot be
// stored yet, so they are queued in Prepared::refs as a slot address plus document positions.
// Errors gather in a shared ErrorSink, whose full() cuts the work short.
static_assert(sizeof(Handle<Component>) == sizeof(ObjectRef), "component references are written through one layout");

// The way from a component to the value being written, for messages only:
// "wheels[2].radius". Lives on the stack of the writing calls.
struct FieldPath {
    const FieldPath* parent;
    std::string_view name;
    long index = -1;  // an array element when >= 0
};

// Recurses to the parent first, so the outermost name is printed first. For wheels, then index 2,
// then radius, the text grows as "wheels", "wheels[2]", "wheels[2].radius"; an index takes no dot,
// and neither does the first name.
void appendPath(std::string& out, const FieldPath* f) {
    if (!f) return;
    appendPath(out, f->parent);
    if (f->index >= 0) {
        out += '[';
        out += std::to_string(f->index);
        out += ']';
    } else {
        if (!out.empty()) out += '.';
        out += f->name;
    }
}

// What a value belongs to: its object, its component, and where it was written.
struct Site {
    // Document position; a negative value leaves the object path out of the message.
    int object;
    // Null when the error concerns the object itself, as with a duplicate id.
    const DocComponent* component;
    // Gives the file to name in messages and also the scope in which references are looked up.
    Origin origin;
};

class Validator;

// A component's own check, answered from the document: children by name under
// the component's object (the first of a name, as SceneObject::findChild).
class DocFieldCheck final : public FieldCheck {
public:
    DocFieldCheck(Validator& v, const Site& s) : v_(v), site_(s) {}
    void error(std::string_view field, std::string message) override;
    bool findObject(std::string_view path, std::vector<const TypeInfo*>& types) const override;

private:
    Validator& v_;
    Site site_;
};

class Validator {
public:
    Validator(const SceneDocument& doc, ErrorSink& errors, Prepared& out)
        : doc_(doc), errors_(errors), out_(out) {}
    void run();

private:
    friend class DocFieldCheck;
    void error(const Site& s, const FieldPath* f, std::string message);
    bool full() const { return errors_.full(); }
    void indexScopes();
    void lookUpTypes();
    // `flat` is the component's position counted over the whole document, the index shared by
    // types_ and Prepared::components.
    void prepareComponent(int object, int flat, const DocComponent& dc);
    void write(const ValueType& vt, void* p, const JValue& v, const Site& s, const FieldPath* f,
               const FieldRange& range = {});
    std::string checkRange(const ValueType& vt, const void* p, const JValue& v, const FieldRange& range) const;
    void checkWhole(const TypeInfo& type, Component& c, const Site& s);
    void writeComponentRef(const ValueType& vt, void* p, const JValue& v, const Site& s, const FieldPath* f);
    void writeBinding(void* p, const JValue& v, const Site& s, const FieldPath* f);
    int resolveObject(const JValue& v, const Site& s, const FieldPath* f);
    int findComponent(int object, const TypeInfo& type) const;

    const SceneDocument& doc_;
    ErrorSink& errors_;
    // Also read back during the run: findComponent and DocFieldCheck take their component ranges
    // from its firstComponent.
    Prepared& out_;
    // Per scope: object paths (relative to the scope's root) and ids.
    std::vector<std::unordered_map<std::string_view, int>> paths_;
    // Both maps are keyed by views into the document's own strings, so the document must stay
    // alive and unchanged while the validator is in use.
    std::vector<std::unordered_map<std::string_view, int>> ids_;
    std::vector<const TypeInfo*> types_;  // per component, null where unknown
    std::vector<const TypeInfo*> chain_;  // checkWhole's, kept for its capacity
};

void Validator::error(const Site& s, const FieldPath* f, std::string message) {
    SceneError e;
    e.file = doc_.files[static_cast<size_t>(s.origin.file)];
    if (s.object >= 0) e.objectPath = doc_.objects[static_cast<size_t>(s.object)].path;
    if (s.component) e.component = s.component->type;
    appendPath(e.field, f);
    e.message = std::move(message);
    errors_.add(std::move(e));
}

// An empty field name means the complaint is about the component as a whole, so no path is passed
// on. The path node lives on this stack frame, which is enough because Validator::error turns it
// into text before returning.
void DocFieldCheck::error(std::string_view field, std::string message) {
    FieldPath f{nullptr, field};
    v_.error(site_, field.empty() ? nullptr : &f, std::move(message));
}

// Walks down from the component's own object one name at a time; an empty path names that object
// itself. The first child of a matching name is final: for "A/B", a B under a second A is not
// found.
bool DocFieldCheck::findObject(std::string_view path, std::vector<const TypeInfo*>& types) const {
    const auto& objs = v_.doc_.objects;
    int cur = site_.object;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        int next = -1;
        // Objects lie in document order with each subtree contiguous, and `end` is one past the
        // last descendant, so jumping to it reaches the next sibling. With an object at 3 ending
        // at 9 and children at 4 (end 7) and 7 (end 9), the loop visits 4 and 7 and skips the
        // grandchildren.
        for (int i = cur + 1; i < objs[static_cast<size_t>(cur)].end; i = objs[static_cast<size_t>(i)].end)
            if (objs[static_cast<size_t>(i)].name == part) {
                next = i;
                break;
            }
        if (next < 0) return false;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    // Cleared only once the object is found, so a false return leaves the caller's list as it was.
    // Components of unknown type are skipped, so the list can be shorter than the object's
    // component list.
    types.clear();
    for (int k = v_.out_.firstComponent[static_cast<size_t>(cur)]; k < v_.out_.firstComponent[static_cast<size_t>(cur) + 1];
         ++k)
        if (const TypeInfo* t = v_.types_[static_cast<size_t>(k)]) types.push_back(t);
    return true;
}

// Scope 0 is the whole document and maps full paths; each further scope covers the subtree under
// its root, with paths relative to that root. An object inside a prefab is therefore reachable
// from both.
void Validator::indexScopes() {
    const auto& objs = doc_.objects;
    paths_.resize(doc_.scopes.size());
    ids_.resize(doc_.scopes.size());
    paths_[0].reserve(objs.size());
    // Duplicate names: the first object in document order keeps the path.
    for (size_t i = 0; i < objs.size(); ++i) paths_[0].emplace(objs[i].path, static_cast<int>(i));
    for (size_t s = 1; s < doc_.scopes.size(); ++s) {
        int root = doc_.scopes[s].root;
        // The extra 1 skips the slash: under a root "A/B" the prefix is 4, and "A/B/C" becomes
        // "C".
        size_t prefix = objs[static_cast<size_t>(root)].path.size() + 1;
        // Makes the empty path name the prefab's root, which resolveObject accepts in any scope
        // but 0.
        paths_[s].emplace(std::string_view(), root);
        for (int i = root + 1; i < objs[static_cast<size_t>(root)].end; ++i)
            paths_[s].emplace(std::string_view(objs[static_cast<size_t>(i)].path).substr(prefix), i);
    }
    for (const IdDecl& d : doc_.ids) {
        // emplace keeps the earlier entry on a clash, so the first declaration goes on owning the
        // id and `it` leads to the object the message names. Ids need to be unique only within
        // their scope.
        auto [it, fresh] = ids_[static_cast<size_t>(d.origin.scope)].emplace(d.id, d.object);
        if (!fresh)
            error(Site{d.object, nullptr, d.origin}, nullptr,
                  "duplicate id '" + d.id + "' (already on '" + doc_.objects[static_cast<size_t>(it->second)].path +
                      "')");
    }
}

// Numbers the components of all objects in one sequence. Objects with 2, 0 and 3 components give
// firstComponent 0, 2, 2, 5: object i owns the positions from entry i up to, not including, entry
// i + 1, and an empty object gets an empty range.
void Validator::lookUpTypes() {
    auto& first = out_.firstComponent;
    first.resize(doc_.objects.size() + 1);
    int n = 0;
    for (size_t i = 0; i < doc_.objects.size(); ++i) {
        first[i] = n;
        n += static_cast<int>(doc_.objects[i].components.size());
    }
    first.back() = n;
    types_.resize(static_cast<size_t>(n));
    const TypeRegistry& reg = TypeRegistry::global();
    for (size_t i = 0; i < doc_.objects.size(); ++i) {
        const auto& comps = doc_.objects[i].components;
        for (size_t k = 0; k < comps.size(); ++k) {
            const TypeInfo* t = reg.find(comps[k].type);
            // A type without a create function is stored as null, just like an unregistered one,
            // so references cannot match it; prepareComponent tells the two cases apart for the
            // message.
            types_[static_cast<size_t>(first[i]) + k] = t && t->create ? t : nullptr;
        }
    }
}

// Returns the first component, in document order, whose type is or derives from the wanted one.
// The result is a position over the whole document, ready for PendingRef::component.
int Validator::findComponent(int object, const TypeInfo& type) const {
    for (int k = out_.firstComponent[static_cast<size_t>(object)]; k < out_.firstComponent[static_cast<size_t>(object) + 1];
         ++k) {
        const TypeInfo* t = types_[static_cast<size_t>(k)];
        if (t && t->isA(type)) return k;
    }
    return -1;
}

// Reports its own error before returning -1, so callers must treat a negative result as already
// reported and add no second message.
int Validator::resolveObject(const JValue& v, const Site& s, const FieldPath* f) {
    if (!v.isString()) {
        error(s, f, "expected the path of an object (\"A/B/C\" or \"#id\"), got " + describe(v));
        return -1;
    }
    std::string_view ref = v.str();
    size_t scope = static_cast<size_t>(s.origin.scope);
    const char* where = scope == 0 ? "this scene" : "this prefab";
    // A leading '#' always selects the id map, so an object whose path starts with that character
    // cannot be reached by path.
    if (!ref.empty() && ref[0] == '#') {
        auto it = ids_[scope].find(ref.substr(1));
        if (it != ids_[scope].end()) return it->second;
        error(s, f, "no object of " + std::string(where) + " has the id '" + std::string(ref.substr(1)) + "'");
        return -1;
    }
    if (ref.empty() && scope == 0) {
        error(s, f, "an empty path names no object (use null for none)");
        return -1;
    }
    auto it = paths_[scope].find(ref);
    if (it != paths_[scope].end()) return it->second;
    std::string msg(1, '\'');
    msg.append(ref).append("' names no object of ").append(where);
    error(s, f, std::move(msg));
    return -1;
}

// Numbers a field holds once written, against the range it declares; the
// message quotes the number as the file wrote it.
std::string Validator::checkRange(const ValueType& vt, const void* p, const JValue& v, const FieldRange& range) const {
    auto outside = [&](double x, const JValue& written, const char* what) -> std::string {
        if (range.contains(x)) return {};
        return std::string(what) + written.text() + " is outside the values this field takes (" + range.text() + ")";
    };
    switch (vt.kind) {
        case ValueKind::Int: return outside(static_cast<double>(vt.getInt(p)), v, "");
        case ValueKind::Float: return outside(*static_cast<const float*>(p), v, "");
        case ValueKind::Vec2:
        case ValueKind::Vec3: {
            // Takes the address of x and reads the following members as x[1] and x[2], which
            // relies on the vector's floats lying next to each other.
            const float* x = vt.kind == ValueKind::Vec2 ? &static_cast<const Vec2*>(p)->x : &static_cast<const Vec3*>(p)->x;
            static const char* const kNames[] = {"x ", "y ", "z "};
            for (size_t i = 0; i < v.size() && i < 3; ++i)
                if (std::string e = outside(x[i], v[i], kNames[i]); !e.empty()) return e;
            return {};
        }
        // Other kinds hold no number to compare here. An array also ends up here, its elements
        // having been checked one by one in the recursive calls to write.
        default: return {};
    }
}

// Stores v in the memory at p, which must hold a live value of the kind vt describes. Simple kinds
// leave their problem in `e`, reported once at the end; branches that call error themselves or
// recurse leave `e` empty, so nothing is reported twice.
void Validator::write(const ValueType& vt, void* p, const JValue& v, const Site& s, const FieldPath* f,
                      const FieldRange& range) {
    std::string e;
    switch (vt.kind) {
        case ValueKind::Int:
        case ValueKind::Enum: {
            long long x = 0;
            e = readInteger(v, x);
            if (!e.empty()) break;
            if (vt.kind == ValueKind::Enum) {
                // An enumCount of 0 gives no upper bound, so only negative values are refused;
                // with a count of 3, the values 0 to 2 pass.
                if (x < 0 || (vt.enumCount > 0 && x >= vt.enumCount)) {
                    e = vt.enumCount > 0 ? "enumeration value " + v.text() + " is outside 0.." +
                                               std::to_string(vt.enumCount - 1)
                                         : "enumeration value " + v.text() + " is negative";
                    break;
                }
            }
            vt.setInt(p, x);
            // Reading back catches values the field's integer type cannot hold.
            if (vt.getInt(p) != x) e = "the number " + v.text() + " does not fit this field";
            break;
        }
        case ValueKind::Float: e = readFloat(v, *static_cast<float*>(p)); break;
        case ValueKind::Bool:
            if (v.isBool())
                *static_cast<bool*>(p) = v.boolean();
            else
                e = "expected true or false, got " + describe(v);
            break;
        case ValueKind::String:
            if (v.isString())
                *static_cast<std::string*>(p) = v.str();
            else
                e = "expected a string, got " + describe(v);
            break;
        case ValueKind::Vec2: e = readVec(v, &static_cast<Vec2*>(p)->x, 2); break;
        case ValueKind::Vec3: e = readVec(v, &static_cast<Vec3*>(p)->x, 3); break;
        case ValueKind::Color: e = readColor(v, *static_cast<Color*>(p)); break;
        case ValueKind::Quat: e = readRotation(v, *static_cast<Quat*>(p)); break;
        case ValueKind::Object: {
            if (v.isNull()) {
                // Null is final and written at once, replacing a default; other targets wait in
                // refs.
                static_cast<ObjectRef*>(p)->reset();
                break;
            }
            int target = resolveObject(v, s, f);
            // The slot address must stay valid until the reference is written, so the memory
            // holding p may not move after this point.
            if (target >= 0) out_.refs.push_back(PendingRef{p, target, -1});
            break;
        }
        case ValueKind::Component: writeComponentRef(vt, p, v, s, f); break;
        case ValueKind::Array: {
            if (!v.isArray()) {
                e = "expected an array, got " + describe(v);
                break;
            }
            // Sized once, before any element is written: references inside the elements queue
            // their addresses, and a later resize could move them.
            vt.arrayResize(p, v.size());
            for (size_t i = 0; i < v.size() && !full(); ++i) {
                FieldPath elem{f, {}, static_cast<long>(i)};
                // The range declared on the field is passed down and so applies to each element.
                write(*vt.element, vt.arrayAt(p, i), v[i], s, &elem, range);
            }
            break;
        }
        case ValueKind::Struct: {
            const StructInfo& si = *vt.structInfo();
            if (!v.isObject()) {
                e = "expected an object of " + (si.name.empty() ? std::string() : si.name + " ") + "fields, got " +
                    describe(v);
                break;
            }
            // Remembered so the struct's own check runs only if nothing inside it failed;
            // otherwise it would judge fields that were never properly written.
            const size_t before = errors_.found();
            // A repeated key is reported but the members are still processed, so other mistakes in
            // the same struct show up in one run.
            if (std::string_view d = v.duplicateKey(); !d.empty()) {
                FieldPath sub{f, d};
                error(s, &sub, "the field is given twice");
            }
            for (const JMember& m : v.members()) {
                FieldPath sub{f, m.key};
                const FieldInfo* fi = si.findField(m.key);
                if (!fi)
                    error(s, &sub, "unknown field (" + (si.name.empty() ? std::string("the struct") : si.name) +
                                       " has no field of this name)");
                else
                    write(*fi->type, fi->access(p), m.value, s, &sub, fi->range);
            }
            // Fields that must agree (a mesh's indices and its vertices), once all are in.
            if (si.check && errors_.found() == before) {
                std::string where;
                // The check may name the field at fault through `where`; if it leaves it empty,
                // the error is placed on the struct itself.
                if (std::string problem = si.check(p, where); !problem.empty()) {
                    FieldPath sub{f, where};
                    error(s, where.empty() ? f : &sub, std::move(problem));
                }
            }
            break;
        }
        case ValueKind::Binding: writeBinding(p, v, s, f); break;
    }
    // A value that failed to convert is not range-checked, as p may not hold what the file wrote.
    if (e.empty() && range.bounded()) e = checkRange(vt, p, v, range);
    if (!e.empty()) error(s, f, std::move(e));
}

// The component's own checks of fields that must agree, base types first;
// defaults count too, so a file cannot leave a field at a value that clashes.
void Validator::checkWhole(const TypeInfo& type, Component& c, const Site& s) {
    std::vector<const TypeInfo*>& chain = chain_;
    chain.clear();
    // Gathers the chain from the derived type to its root and walks it backwards. Each check gets
    // a pointer cast to its own level, and the first clash ends the walk.
    for (const TypeInfo* t = &type; t; t = t->base) chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const TypeInfo& t = **it;
        if (!t.check || !t.cast) continue;
        std::string field;
        std::string problem = t.check(t.cast(&c), field);
        if (problem.empty()) continue;
        FieldPath fp{nullptr, field};
        error(s, field.empty() ? nullptr : &fp, std::move(problem));
        return;
    }
}

// Takes null, a path or "#id", or an object with "object" and "type". The short form looks for the
// field's declared type; the long form can ask for a more derived one, which matters when several
// components of the target would fit.
void Validator::writeComponentRef(const ValueType& vt, void* p, const JValue& v, const Site& s, const FieldPath* f) {
    const TypeInfo& want = *vt.componentType();
    if (v.isNull()) {
        // Every component handle has the same layout; only the static type differs.
        Handle<Component> none;
        std::memcpy(p, &none, sizeof none);
        return;
    }
    const TypeInfo* type = &want;
    int target = -1;
    if (v.isObject()) {
        if (std::string_view d = v.duplicateKey(); !d.empty()) {
            error(s, f, "key '" + std::string(d) + "' appears twice");
            return;
        }
        const JValue* obj = v.find("object");
        const JValue* name = v.find("type");
        for (const JMember& m : v.members())
            if (m.key != "object" && m.key != "type") {
                error(s, f,
                      "unknown key '" + std::string(m.key) + "' (a component reference has \"object\" and \"type\")");
                return;
            }
        if (!obj || !name || !name->isString()) {
            error(s, f, "a component reference object needs \"object\" (a path) and \"type\" (a type name)");
            return;
        }
        type = TypeRegistry::global().find(name->str());
        if (!type) {
            error(s, f, "unknown component type '" + std::string(name->str()) + "'");
            return;
        }
        // The named type must derive from the field's type, as the slot is a handle of that type.
        if (!type->isA(want)) {
            error(s, f, type->name + " is not a kind of " + want.name);
            return;
        }
        target = resolveObject(*obj, s, f);
    } else {
        target = resolveObject(v, s, f);
    }
    // resolveObject has already reported why.
    if (target < 0) return;
    int comp = findComponent(target, *type);
    if (comp < 0) {
        error(s, f, "'" + doc_.objects[static_cast<size_t>(target)].path + "' has no " + type->name);
        return;
    }
    out_.refs.push_back(PendingRef{p, target, comp});
}

// Carries on after an unresolved target or an unknown key, so one run can also report a bad type,
// operation or argument. It stops where the next step needs what is missing: without a type there
// are no operations to search, and without an operation no argument kind.
void Validator::writeBinding(void* p, const JValue& v, const Site& s, const FieldPath* f) {
    Binding& b = *static_cast<Binding*>(p);
    if (!v.isObject()) {
        error(s, f, "expected a binding {\"target\", \"type\", \"op\", \"arg\"}, got " + describe(v));
        return;
    }
    if (std::string_view d = v.duplicateKey(); !d.empty()) {
        error(s, f, "key '" + std::string(d) + "' appears twice");
        return;
    }
    const JValue* target = nullptr;
    const JValue* type = nullptr;
    const JValue* op = nullptr;
    const JValue* arg = nullptr;
    for (const JMember& m : v.members()) {
        if (m.key == "target") target = &m.value;
        else if (m.key == "type") type = &m.value;
        else if (m.key == "op") op = &m.value;
        else if (m.key == "arg") arg = &m.value;
        else {
            FieldPath sub{f, m.key};
            error(s, &sub, "unknown key (a binding has \"target\", \"type\", \"op\", \"arg\")");
        }
    }
    FieldPath ft{f, "target"}, fty{f, "type"}, fop{f, "op"}, farg{f, "arg"};
    if (!target || !type || !op) {
        error(s, f, "a binding needs \"target\", \"type\" and \"op\"");
        return;
    }
    // May be -1; the checks below that need an object test for it.
    int obj = resolveObject(*target, s, &ft);
    if (!type->isString()) {
        error(s, &fty, "expected a component type name, got " + describe(*type));
        return;
    }
    const TypeInfo* t = TypeRegistry::global().find(type->str());
    if (!t) {
        error(s, &fty, "unknown component type '" + std::string(type->str()) + "'");
        return;
    }
    if (obj >= 0 && findComponent(obj, *t) < 0)
        error(s, &ft, "'" + doc_.objects[static_cast<size_t>(obj)].path + "' has no " + t->name);
    if (!op->isString()) {
        error(s, &fop, "expected an operation name, got " + describe(*op));
        return;
    }
    const OpInfo* info = t->findOp(op->str());
    if (!info) {
        error(s, &fop, t->name + " has no operation '" + std::string(op->str()) + "'");
        return;
    }
    // The binding is left untouched until both type and operation are known. Resetting the
    // argument drops any default that belonged to another operation.
    b.type = t->name;
    b.operation = info->name;
    b.arg = OpArg{};
    // Only the object is queued, with -1 for the component; the binding names its component by the
    // type stored above.
    if (obj >= 0) out_.refs.push_back(PendingRef{&b.target, obj, -1});
    const char* takes = argKindName(info->arg);
    if (info->arg == ArgKind::None) {
        // A null argument counts as none given, both here and for operations that need one.
        if (arg && !arg->isNull()) error(s, &farg, "operation '" + info->name + "' takes no argument");
        return;
    }
    if (!arg || arg->isNull()) {
        error(s, &farg, "operation '" + info->name + "' takes an argument of kind " + takes);
        return;
    }
    b.arg.kind = info->arg;
    std::string e;
    switch (info->arg) {
        case ArgKind::Int: {
            long long x = 0;
            e = readInteger(*arg, x);
            // readInteger yields a long long, while the argument is stored as an int, so the
            // bounds are tested before the narrowing below.
            if (e.empty() && (x < INT32_MIN || x > INT32_MAX)) e = "the number " + arg->text() + " is out of range";
            b.arg.i = static_cast<int>(x);
            break;
        }
        case ArgKind::Float: e = readFloat(*arg, b.arg.f); break;
        case ArgKind::Bool:
            if (arg->isBool())
                b.arg.b = arg->boolean();
            else
                e = "expected true or false, got " + describe(*arg);
            break;
        case ArgKind::String:
            if (arg->isString())
                b.arg.s = arg->str();
            else
                e = "expected a string, got " + describe(*arg);
            break;
        case ArgKind::Object: {
            int a = resolveObject(*arg, s, &farg);
            if (a >= 0) out_.refs.push_back(PendingRef{&b.arg.o, a, -1});
            // Returns directly, as resolveObject has reported any failure with the argument's
            // path.
            return;
        }
        case ArgKind::None: break;
    }
    if (!e.empty()) error(s, &farg, "operation '" + info->name + "' takes " + takes + ": " + e);
}

// Makes one component, fills it from the document and stores it at `flat`. When the type is
// unusable the slot stays null, so the positions of later components do not shift.
void Validator::prepareComponent(int object, int flat, const DocComponent& dc) {
    const TypeInfo* type = types_[static_cast<size_t>(flat)];
    if (!type) {
        // Reported here rather than while looking types up, so errors come in document order.
        const TypeInfo* t = TypeRegistry::global().find(dc.type);
        error(Site{object, &dc, dc.origin}, nullptr,
              t ? "this type cannot be made from a scene file (it is abstract)"
                : "unknown component type (no type of this name is registered)");
        return;
    }
    std::unique_ptr<Component> c = type->create();
    const size_t before = errors_.found();
    // Not yet on an object, so no enable hook can run.
    c->setEnabled(dc.enabled);
    for (const DocField& df : dc.fields) {
        Site s{object, &dc, df.origin};
        FieldPath fp{nullptr, df.name};
        const TypeInfo* owner = nullptr;
        // The field may be declared by a base type; `owner` receives that type, and the component
        // pointer is cast to it before the field is accessed.
        const FieldInfo* fi = type->findField(df.name, &owner);
        if (!fi) {
            error(s, &fp, "unknown field (" + type->name + " has no field of this name)");
            continue;
        }
        write(*fi->type, fi->access(owner->cast(c.get())), *df.value, s, &fp, fi->range);
        if (full()) break;
    }
    // Skipped after a field error, since a field left at its default could clash with the others
    // and produce a misleading second message.
    if (errors_.found() == before && !full()) checkWhole(*type, *c, Site{object, &dc, dc.origin});
    // Unlike checkWhole, this runs even when fields had errors, so a type's checkFields must cope
    // with values left at their defaults.
    if (type->checkFields && !full()) {
        DocFieldCheck check(*this, Site{object, &dc, dc.origin});
        type->checkFields(*c, check);
    }
    // Moves only the owning pointer. The component stays where it is on the heap, so slot
    // addresses already queued in refs remain valid.
    out_.components[static_cast<size_t>(flat)] = std::move(c);
}

void Validator::run() {
    // Both steps must come before the first component: resolving a reference needs the maps, and
    // finding a component on its target needs the types and ranges.
    indexScopes();
    lookUpTypes();
    // Filled with nulls up front so that each component can be stored by position.
    out_.components.resize(types_.size());
    for (size_t i = 0; i < doc_.objects.size() && !full(); ++i) {
        const auto& comps = doc_.objects[i].components;
        int first = out_.firstComponent[i];
        for (size_t k = 0; k < comps.size(); ++k)
            prepareComponent(static_cast<int>(i), first + static_cast<int>(k), comps[k]);
    }
}

}  // namespace

// The queued slots point into the components owned by `out`, so those must stay alive until the
// references have been written.
bool prepareScene(const SceneDocument& doc, std::vector<SceneError>& errors, Prepared& out) {
    ErrorSink sink(errors);
    Validator(doc, sink, out).run();
    return sink.found() == 0;
}

}  // namespace sk::scenefile
