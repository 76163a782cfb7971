// Reading scene files: JSON into the flat document, prefabs expanded. Runs on
// the scene loader thread, so it touches only the file system and its own
// data: no engine, no handles, no component types.
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/assets/model_cache.h"
#include "engine/file_read.h"
#include "scenefile/json_values.h"
#include "scenefile/scene_document.h"
#include "scenefile/scene_models.h"

namespace sk {

// Joins the parts with ": " and skips empty ones, so no stray separators appear. File "a.json",
// object "Room/Lamp", component "Light" and field "color" give "a.json: Room/Lamp: component
// Light: field 'color': " and then the message; an error about the file as a whole is just file
// and message.
std::string SceneError::text() const {
    std::string out = file;
    auto part = [&out](const std::string& s) {
        if (s.empty()) return;
        if (!out.empty()) out += ": ";
        out += s;
    };
    part(objectPath);
    if (!component.empty()) part("component " + component);
    if (!field.empty()) part("field '" + field + "'");
    part(message);
    return out;
}

// The delete runs here, where scene_document.h has made SceneDocument a complete type, as delete
// needs to run its destructor.
void SceneDocumentDeleter::operator()(SceneDocument* d) const { delete d; }

namespace scenefile {

// Lists the first kMaxErrors errors, then a single closing notice, then drops the rest, so the
// list holds at most kMaxErrors + 1 entries. The count goes on rising after the list is closed.
void ErrorSink::add(SceneError e) {
    ++found_;
    if (found_ <= kMaxErrors)
        out_.push_back(std::move(e));
    else if (found_ == kMaxErrors + 1)
        out_.push_back(SceneError{e.file, {}, {}, {}, "too many errors; the rest are not listed"});
}

namespace {

// Children nested deeper than this are refused rather than risking the stack.
constexpr int kMaxDepth = 200;
// Inclusive upper bound for each axis of a scale. The message in readTransform spells the limit
// out as "1e6", so the two change together.
constexpr float kMaxScale = 1e6f;

// A top-level name stands alone, without a leading slash: "" and "Room" give "Room", "Room" and
// "Lamp" give "Room/Lamp". findInSubtree splits paths at the same '/'.
std::string childPath(std::string_view parent, std::string_view name) {
    std::string out;
    if (parent.empty()) return std::string(name);
    out.reserve(parent.size() + 1 + name.size());
    out.append(parent).append(1, '/').append(name);
    return out;
}

// The reason in `why` is the helper's message without the path, which the
// caller's error names already.
bool readTextFile(const std::string& path, std::string& out, std::string& why) {
    std::string error;
    if (readFileLimited(path, file_limits::kScene, out, error) == FileRead::Ok) return true;
    // Cuts the path and two more characters, which counts on the helper's message starting with
    // the path and a two-character separator. A message too short for that is passed on whole.
    why = error.size() > path.size() + 2 ? error.substr(path.size() + 2) : error;
    return false;
}

// State of one scene load, shared by the scene file and the prefabs it names. Objects go from JSON
// into a flat document through readObject, which hands an object with a "prefab" key to
// readInstance; that gets the prefab from prefab(), which may run readObject again on another
// file, and copies the result in. Errors are collected rather than thrown, and reading goes on
// after one so that a single load can report many.
class Reader {
public:
    Reader(std::string contentDir, std::vector<SceneError>& errors)
        : contentDir_(std::move(contentDir)), errors_(errors) {}

    // Compared before and after a prefab is read to see whether it had errors, and tested once at
    // the end to accept or refuse the document.
    size_t errorsFound() const { return errors_.found(); }

    // The position here is the file number used in At and Origin. Entry 0 is the scene itself, put
    // in by readFrom; prefabs follow in the order they are read. Entries must not be moved or
    // removed during a load, or errors and origins would name the wrong file.
    std::vector<std::string> files;

    // Component fields point at values inside these trees. Each tree has its own allocation, so
    // growing the vector leaves those pointers valid.
    std::vector<std::unique_ptr<JsonTree>> trees;  // every file read, kept for the document

    // The root of the file's text, or null after reporting a syntax error.
    const JValue* parse(std::string text, int file);
    void readScene(const JValue& j, SceneDocument& doc);

private:
    // The place an error is reported at: a file, an object path, a component.
    // Views: a place is made for every object and component read, and only
    // the few that go into a message become strings.
    struct At {
        // Index into `files`; the entry must exist before an error is reported at this place.
        int file;
        // The string behind this view must outlive the At and not change under it. readInstance
        // sets it again when an instance's name changes its path.
        std::string_view path;
        std::string_view component;
    };
    // Turns the views into strings of their own, so the stored error doesn't depend on the
    // caller's locals.
    void error(const At& at, std::string field, std::string message) {
        errors_.add(SceneError{files[static_cast<size_t>(at.file)], std::string(at.path), std::string(at.component),
                               std::move(field), std::move(message)});
    }
    // The loops over objects, children and overrides test this and stop early, since further
    // errors would not be listed anyway.
    bool full() const { return errors_.full(); }
    void checkDuplicates(const JValue& v, const At& at, const std::string& where);
    void readPhysics(const JValue& v, SceneDocument& doc);

    void readObject(const JValue& j, SceneDocument& t, int parent, int file, const std::string& parentPath,
                    const std::string& where, int depth);
    void readInstance(const JValue& j, SceneDocument& t, int parent, int file, const std::string& parentPath,
                      const std::string& where, int depth);
    bool readProperty(std::string_view key, const JValue& v, SceneDocument& t, int index, const At& at);
    void readTransform(const JValue& v, DocObject& o, const At& at);
    void readComponents(const JValue& v, std::vector<DocComponent>& out, int file, const At& at);
    void readChildren(const JValue& v, SceneDocument& t, int parent, int file, const std::string& path, int depth);
    void readOverrides(const JValue& v, SceneDocument& t, int root, int file, const std::string& prefabName,
                       const At& at);
    const SceneDocument* prefab(const std::string& rel, const At& site);
    // Components before `firstComponent` are skipped; readInstance uses this for those that came
    // with the prefab.
    void readModels(SceneDocument& t, int index, int file, const At& at, size_t firstComponent = 0);
    void expandModel(SceneDocument& t, int index, int file, const ModelAsset& model, const JValue* colliders,
                     const At& at);

    std::string contentDir_;
    ErrorSink errors_;
    // Keyed by normalised path. Null also stands for a prefab that was read but had errors, so a
    // broken file is read and reported once however many instances name it.
    std::map<std::string, std::unique_ptr<SceneDocument>> prefabs_;  // null: could not be read
    // Detects prefabs that include themselves. prefabs_ can't do that, as a prefab gets its entry
    // there after it has been read.
    std::vector<std::string> stack_;                                 // prefabs being read, outermost first
};

// Takes the text over and keeps the tree in `trees`, so the returned root stays valid for the rest
// of the load and, once readFrom hands the trees over, for the life of the document. `files` must
// already hold entry `file`, because a syntax error is reported against it.
const JValue* Reader::parse(std::string text, int file) {
    auto tree = std::make_unique<JsonTree>();
    std::string err;
    if (!parseJson(std::move(text), *tree, err)) {
        error(At{file, {}, {}}, {}, "not valid JSON: " + err);
        return nullptr;
    }
    trees.push_back(std::move(tree));
    return &trees.back()->root;
}

// Reports the key under its place: "scale" given twice in a transform becomes field
// "transform.scale", while with an empty `where` the key stands alone.
void Reader::checkDuplicates(const JValue& v, const At& at, const std::string& where) {
    std::string_view k = v.duplicateKey();
    if (!k.empty()) error(at, where.empty() ? std::string(k) : where + "." + std::string(k), "this key appears twice");
}

// Handles the small keys first and "objects" last, so a wrong name or unknown key is reported even
// when the objects are missing.
void Reader::readScene(const JValue& j, SceneDocument& doc) {
    At at{0, {}, {}};
    if (!j.isObject()) {
        error(at, {}, "a scene file is an object {\"scene\": name, \"objects\": [...]}, not " + describe(j));
        return;
    }
    checkDuplicates(j, at, {});
    for (const JMember& m : j.members()) {
        if (m.key == "scene") {
            if (m.value.isString())
                doc.sceneName = m.value.str();
            else
                error(at, "scene", "expected the scene's name as a string, got " + describe(m.value));
        } else if (m.key == "physics") {
            readPhysics(m.value, doc);
        } else if (m.key != "objects") {
            error(at, std::string(m.key), "unknown key (a scene file has \"scene\", \"physics\" and \"objects\")");
        }
    }
    const JValue* objs = j.find("objects");
    if (!objs || !objs->isArray()) {
        error(at, "objects", "a scene file needs an array \"objects\"");
        return;
    }
    // Scope 0 is the scene file, with -1 because it has no single root object. It must be pushed
    // before any object is read: what the scene file declares carries scope 0, and the scopes of
    // prefab instances are numbered after it.
    doc.scopes.push_back(ScopeDecl{-1});
    // Counts top-level objects only. Children, prefabs and model nodes can still make the vector
    // grow, so code that appends objects works with indices, not references.
    doc.objects.reserve(objs->size());
    for (size_t i = 0; i < objs->size() && !full(); ++i)
        readObject((*objs)[i], doc, -1, 0, {}, "objects[" + std::to_string(i) + "]", 0);
    // Paths are made once everything is read, because an instance or an override may have renamed
    // an object after its children were added. One pass is enough, as a parent comes before its
    // children and so has its path already.
    for (auto& o : doc.objects)
        o.path = o.parent < 0 ? o.name : childPath(doc.objects[static_cast<size_t>(o.parent)].path, o.name);
}

// The scene's physics settings: {"ignoreLayerCollisions": [[a, b], ...]}.
void Reader::readPhysics(const JValue& v, SceneDocument& doc) {
    At at{0, {}, {}};
    if (!v.isObject()) {
        error(at, "physics", "expected an object {\"ignoreLayerCollisions\": [[a, b], ...]}, got " + describe(v));
        return;
    }
    checkDuplicates(v, at, "physics");
    for (const JMember& m : v.members())
        if (m.key != "ignoreLayerCollisions")
            error(at, "physics." + std::string(m.key), "unknown key (physics has \"ignoreLayerCollisions\")");
    const JValue* pairs = v.find("ignoreLayerCollisions");
    // The setting is optional; without it no pairs are added.
    if (!pairs) return;
    const std::string where = "physics.ignoreLayerCollisions";
    if (!pairs->isArray()) {
        error(at, where, "expected an array of layer pairs [[a, b], ...], got " + describe(*pairs));
        return;
    }
    for (size_t i = 0; i < pairs->size(); ++i) {
        const JValue& e = (*pairs)[i];
        const std::string place = where + "[" + std::to_string(i) + "]";
        if (!e.isArray() || e.size() != 2) {
            error(at, place, "expected a pair of layers [a, b], got " + describe(e));
            continue;
        }
        // Read as long long and checked against 0 to 31 before being narrowed to int, so a huge
        // number can't wrap round into a valid layer.
        long long layer[2] = {0, 0};
        bool ok = true;
        // Both elements are checked even if the first is bad. For [[3, 40]] the error names
        // "physics.ignoreLayerCollisions[0][1]" and the pair is dropped whole.
        for (size_t k = 0; k < 2; ++k) {
            std::string err = readInteger(e[k], layer[k]);
            if (err.empty() && (layer[k] < 0 || layer[k] > 31)) err = "layers go from 0 to 31, got " + e[k].text();
            if (!err.empty()) {
                error(at, place + "[" + std::to_string(k) + "]", err);
                ok = false;
            }
        }
        // Pairs are kept as written: [1, 2] and [2, 1] give two entries.
        if (ok) doc.ignoredLayerPairs.emplace_back(static_cast<int>(layer[0]), static_cast<int>(layer[1]));
    }
}

// Properties an object and a prefab instance share; false if `key` is none of them.
bool Reader::readProperty(std::string_view key, const JValue& v, SceneDocument& t, int index, const At& at) {
    // The reference holds for the whole call because nothing below appends objects. A known key
    // with a bad value is reported here and still returns true, so the caller doesn't call the key
    // unknown as well; the object then keeps its former value.
    DocObject& o = t.objects[static_cast<size_t>(index)];
    std::string field(key);
    if (key == "name") {
        if (v.isString())
            o.name = v.str();
        else
            error(at, field, "expected a string, got " + describe(v));
    } else if (key == "tag") {
        if (v.isString())
            o.tag = v.str();
        else
            error(at, field, "expected a string, got " + describe(v));
    } else if (key == "layer") {
        // The range check is done on the wide type, before the cast to int.
        long long l = 0;
        std::string e = readInteger(v, l);
        if (e.empty() && (l < 0 || l > 31)) e = "layers go from 0 to 31, got " + v.text();
        if (e.empty())
            o.layer = static_cast<int>(l);
        else
            error(at, field, e);
    } else if (key == "active") {
        if (v.isBool())
            o.active = v.boolean();
        else
            error(at, field, "expected true or false, got " + describe(v));
    } else if (key == "transform") {
        readTransform(v, o, at);
    } else if (key == "id") {
        // Scope 0 means the file being read. When that file is a prefab, readInstance shifts the
        // scope for each copy, so two instances of it keep their ids apart. For strings size() is
        // the length, so "" is refused.
        if (v.isString() && v.size() > 0)
            t.ids.push_back(IdDecl{std::string(v.str()), index, Origin{at.file, 0}});
        else
            error(at, field, "expected a non-empty string, got " + describe(v));
    } else {
        return false;
    }
    return true;
}

// Sets only the parts that are given and read without error; the rest stay as they are. That lets
// an instance change part of the prefab's transform: with scale 2 in the prefab and {"position":
// [0, 0, 0]} in the instance, the scale remains 2.
void Reader::readTransform(const JValue& v, DocObject& o, const At& at) {
    if (!v.isObject()) {
        error(at, "transform", "expected an object with \"position\", \"rotation\", \"scale\", got " + describe(v));
        return;
    }
    checkDuplicates(v, at, "transform");
    for (const JMember& m : v.members()) {
        std::string e;
        if (m.key == "position") {
            Vec3 p;
            e = readVec(m.value, &p.x, 3);
            if (e.empty()) o.position = p;
        } else if (m.key == "rotation") {
            Quat q;
            e = readRotation(m.value, q);
            if (e.empty()) o.rotation = q;
        } else if (m.key == "scale") {
            Vec3 s;
            // Fills x, y and z through a pointer to the first. The range test below is a negated
            // "inside" test, so NaN is refused too, and it stops at the first bad element: [1, 0,
            // 2] is reported for element 1.
            e = readVec(m.value, &s.x, 3);
            // A flat, mirrored or vast object has no volume a collider or the
            // lighting can work with.
            for (int i = 0; i < 3 && e.empty(); ++i)
                if (!(s[i] > 0 && s[i] <= kMaxScale))
                    e = "element " + std::to_string(i) + ": the scale " + m.value[static_cast<size_t>(i)].text() +
                        " is outside the scales an object takes (above 0 and at most 1e6)";
            if (e.empty()) o.scale = s;
        } else {
            e = "unknown key (a transform has \"position\", \"rotation\", \"scale\")";
        }
        // One report for the three parts and for unknown keys, as "transform.scale" for instance.
        if (!e.empty()) error(at, "transform." + std::string(m.key), e);
    }
}

// Appends to `out`, which for a prefab instance already holds the prefab's components. An entry
// that is no object or has no type string is left out; one with a bad "enabled" or "fields" is
// still added, but the error refuses the document in the end.
void Reader::readComponents(const JValue& v, std::vector<DocComponent>& out, int file, const At& at) {
    if (!v.isArray()) {
        error(at, "components", "expected an array of components, got " + describe(v));
        return;
    }
    // Counts what is there already, since an instance adds to the prefab's components.
    out.reserve(out.size() + v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const JValue& c = v[i];
        std::string where = "components[" + std::to_string(i) + "]";
        if (!c.isObject()) {
            error(at, where, "expected a component {\"type\": ..., \"fields\": {...}}, got " + describe(c));
            continue;
        }
        const JValue* type = c.find("type");
        if (!type || !type->isString()) {
            error(at, where, "a component needs its \"type\" as a string");
            continue;
        }
        DocComponent dc;
        dc.type = type->str();
        dc.origin = Origin{file, 0};
        // From here on errors name the component type as well as the object.
        At cat{at.file, at.path, dc.type};
        checkDuplicates(c, cat, {});
        for (const JMember& m : c.members()) {
            if (m.key == "type") continue;
            if (m.key == "enabled") {
                if (m.value.isBool())
                    dc.enabled = m.value.boolean();
                else
                    error(cat, "enabled", "expected true or false, got " + describe(m.value));
            } else if (m.key == "fields") {
                if (!m.value.isObject()) {
                    error(cat, "fields", "expected an object of fields by name, got " + describe(m.value));
                    // Goes on with the next key of this component; the component itself is still
                    // added, without fields.
                    continue;
                }
                if (std::string_view d = m.value.duplicateKey(); !d.empty())
                    error(cat, std::string(d), "the field is given twice");
                dc.fields.reserve(m.value.size());
                // Stores a pointer to the value in the JSON tree rather than a copy, which is why
                // the trees must live as long as the document. Whether the field exists and its
                // value fits the type is not judged here.
                for (const JMember& f : m.value.members()) dc.fields.push_back(DocField{f.key, &f.value, dc.origin});
            } else {
                error(cat, std::string(m.key), "unknown key (a component has \"type\", \"enabled\", \"fields\")");
            }
        }
        out.push_back(std::move(dc));
    }
}

// Children are one level deeper than `parent`, which must already be in `t`. The loop ends early
// once the error list is full.
void Reader::readChildren(const JValue& v, SceneDocument& t, int parent, int file, const std::string& path,
                          int depth) {
    if (!v.isArray()) {
        error(At{file, path, {}}, "children", "expected an array of objects, got " + describe(v));
        return;
    }
    for (size_t i = 0; i < v.size() && !full(); ++i)
        readObject(v[i], t, parent, file, path, "children[" + std::to_string(i) + "]", depth + 1);
}

// Appends the object, then its children's subtrees, then the nodes of its models, so a subtree is
// one unbroken run from its index up to `end`. A root with children A and B, where A has one
// child, gives root 0 (end 4), A 1 (end 3), A's child 2 (end 3) and B 3 (end 4). findInSubtree and
// the copying of prefabs depend on this order.
void Reader::readObject(const JValue& j, SceneDocument& t, int parent, int file, const std::string& parentPath,
                        const std::string& where, int depth) {
    if (!j.isObject()) {
        error(At{file, parentPath, {}}, where, "expected an object, got " + describe(j));
        return;
    }
    // Depth starts at 0 for the outermost object, so depth 200 itself still passes.
    if (depth > kMaxDepth) {
        error(At{file, parentPath, {}}, where, "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
        return;
    }
    // Tested before the name, because an instance may go without one and take the name of the
    // prefab's root.
    if (j.find("prefab")) {
        readInstance(j, t, parent, file, parentPath, where, depth);
        return;
    }
    const JValue* name = j.find("name");
    if (!name || !name->isString()) {
        error(At{file, parentPath, {}}, where, "an object needs its \"name\" as a string");
        return;
    }
    // The index is kept instead of a reference: reading children and models appends to t.objects,
    // which can move its elements.
    int index = static_cast<int>(t.objects.size());
    t.objects.emplace_back();
    t.objects.back().parent = parent;
    t.objects.back().origin = Origin{file, 0};
    const std::string path = childPath(parentPath, name->str());
    At at{file, path, {}};
    checkDuplicates(j, at, {});
    // Only remembered in the loop and read after it, so the order of keys in the JSON doesn't
    // change the order of objects.
    const JValue* children = nullptr;
    for (const JMember& m : j.members()) {
        if (readProperty(m.key, m.value, t, index, at)) continue;
        if (m.key == "components")
            readComponents(m.value, t.objects[static_cast<size_t>(index)].components, file, at);
        else if (m.key == "children")
            children = &m.value;
        else
            error(at, std::string(m.key),
                  "unknown key (an object has \"name\", \"tag\", \"layer\", \"active\", \"id\", \"transform\", "
                  "\"components\", \"children\", or \"prefab\" and \"overrides\")");
    }
    if (children) readChildren(*children, t, index, file, path, depth);
    // After the children, so that model nodes follow them, and before `end` is set, so that the
    // subtree takes them in.
    readModels(t, index, file, at);
    t.objects[static_cast<size_t>(index)].end = static_cast<int>(t.objects.size());
}

// Model files named by Model and MeshRenderer components are read here, on the
// loader thread, so that a missing or broken one refuses the scene and
// building never waits for the disk. A Model's node hierarchy becomes
// children of its object, after the object's own.
void Reader::readModels(SceneDocument& t, int index, int file, const At& at, size_t firstComponent) {
    // Taken once, before the loop; the work below adds objects to the document, not components to
    // this object.
    const size_t count = t.objects[static_cast<size_t>(index)].components.size();
    for (size_t k = firstComponent; k < count; ++k) {
        // Expanding appends objects, so the component is looked up afresh each time.
        const DocComponent& c = t.objects[static_cast<size_t>(index)].components[k];
        // The field that names a model file for each of the two types; components of other types
        // are passed over.
        const char* key = c.type == "Model" ? "path" : c.type == "MeshRenderer" ? "mesh" : nullptr;
        if (!key) continue;
        const JValue* v = nullptr;
        const JValue* colliders = nullptr;
        for (const DocField& f : c.fields) {
            if (f.name == key) v = f.value;
            if (f.name == "meshColliders") colliders = f.value;
        }
        if (!v || !v->isString()) continue;  // the validator reports a value of the wrong kind
        At cat{at.file, at.path, c.type};
        // Hides the member function of the same name, hence this->error below.
        std::string error;
        if (c.type == "MeshRenderer") {
            // A renderer is only checked; nothing is expanded for it.
            if (!checkModelMesh(contentDir_, v->str(), error)) this->error(cat, key, error);
            continue;
        }
        if (v->size() == 0) {
            this->error(cat, key, "a Model needs the path of a .glb file");
            continue;
        }
        auto model = ModelCache::shared().get(contentDir_, std::string(v->str()), error);
        if (!model)
            this->error(cat, key, error);
        else
            expandModel(t, index, file, *model, colliders, cat);
    }
}

void Reader::expandModel(SceneDocument& t, int index, int file, const ModelAsset& model, const JValue* colliders,
                         const At& at) {
    // Must come before the nodes are appended: its errors are reported while the component that
    // `at` was made from is still in its place, and appending can move the objects.
    std::vector<bool> collide =
        modelColliders(model, colliders, [&](std::string field, std::string message) {
            error(at, std::move(field), std::move(message));
        });
    // The new renderers' mesh names live in the returned tree. It is kept with the trees of the
    // files, so it also serves the copies made when a prefab holding this model is instantiated.
    trees.push_back(appendModelNodes(t, index, Origin{file, 0}, model, collide));
}

void Reader::readInstance(const JValue& j, SceneDocument& t, int parent, int file, const std::string& parentPath,
                          const std::string& where, int depth) {
    // Can't be null: readObject calls this only after finding the key.
    const JValue& ref = *j.find("prefab");
    if (!ref.isString() || ref.size() == 0) {
        error(At{file, parentPath, {}}, where + ".prefab", "expected the prefab's file as a string, got " + describe(ref));
        return;
    }
    std::string rel(ref.str());
    const JValue* givenName = j.find("name");
    // The prefab's root name isn't known until the file has been read, so errors about the file
    // itself use the given name or else the file: "lamps/desk.json" under "Room" shows as
    // "Room/lamps/desk.json".
    std::string shownName = givenName && givenName->isString() ? std::string(givenName->str()) : rel;
    const std::string sitePath = childPath(parentPath, shownName);
    At site{file, sitePath, {}};
    const SceneDocument* p = prefab(rel, site);
    // For null the error has been reported, now or at an earlier use. A prefab can also come back
    // without objects: if its root is an instance of a prefab that failed earlier, no new error
    // arises and nothing is added.
    if (!p || p->objects.empty()) return;

    // Copy the prefab's tree in; its own scopes follow ours, its root opens a new one.
    int base = static_cast<int>(t.objects.size());
    // Indices inside the prefab count from 0, so they are moved by `base` and scopes by
    // `scopeBase`. With 5 objects and 2 scopes already in `t`, the prefab's object 1 (parent 0,
    // end 3) becomes object 6 (parent 5, end 8), and its scope 0 becomes 2.
    int scopeBase = static_cast<int>(t.scopes.size());
    // The file number stays as it is, being an index into the list the whole load shares.
    auto shift = [scopeBase](Origin o) { return Origin{o.file, o.scope + scopeBase}; };
    // Works on copies, since the cached prefab must stay unchanged for its other instances. The
    // field values still point into the same JSON trees.
    for (const DocObject& src : p->objects) {
        DocObject o = src;
        o.parent = src.parent < 0 ? parent : src.parent + base;
        o.end = src.end + base;
        o.origin = shift(src.origin);
        for (auto& c : o.components) {
            c.origin = shift(c.origin);
            for (auto& f : c.fields) f.origin = shift(f.origin);
        }
        t.objects.push_back(std::move(o));
    }
    // Prefabs nested in this one have their scopes in the list too; keeping the order is what
    // makes the shifted scope numbers match.
    for (const ScopeDecl& s : p->scopes) t.scopes.push_back(ScopeDecl{s.root + base});
    for (const IdDecl& d : p->ids) t.ids.push_back(IdDecl{d.id, d.object + base, shift(d.origin)});

    // The real path, from the root name the prefab brought. A "name" in the instance replaces it
    // in the loop below.
    std::string path = childPath(parentPath, t.objects[static_cast<size_t>(base)].name);
    At at{file, path, {}};
    checkDuplicates(j, at, {});
    // The prefab's own components were checked (and its models built) when it was read.
    const size_t prefabComponents = t.objects[static_cast<size_t>(base)].components.size();
    // Both are put off until the loop is done, so overrides see the instance's own components and
    // name whatever the order of keys.
    const JValue* children = nullptr;
    const JValue* overrides = nullptr;
    for (const JMember& m : j.members()) {
        if (m.key == "prefab") continue;
        if (readProperty(m.key, m.value, t, base, at)) {
            if (m.key == "name") {
                // Later errors show the new name. The view in `at` must be set again, because
                // assigning to `path` may move its characters.
                path = childPath(parentPath, t.objects[static_cast<size_t>(base)].name);
                at.path = path;
            }
            continue;
        }
        if (m.key == "components")
            readComponents(m.value, t.objects[static_cast<size_t>(base)].components, file, at);
        else if (m.key == "overrides")
            overrides = &m.value;
        else if (m.key == "children")
            children = &m.value;
        else
            error(at, std::string(m.key),
                  "unknown key (a prefab instance has \"prefab\", \"name\", \"tag\", \"layer\", \"active\", \"id\", "
                  "\"transform\", \"overrides\", \"components\", \"children\")");
    }
    // Paths reach only what the prefab brought: the root's `end` still marks the end of the copy,
    // so children added by the instance are not found. Running before readModels lets an override
    // change a component the instance adds before that component is expanded.
    if (overrides) readOverrides(*overrides, t, base, file, rel, at);
    if (children) readChildren(*children, t, base, file, path, depth);
    readModels(t, base, file, at, prefabComponents);
    // Widens the copied `end` to take in the children and model nodes the instance added.
    t.objects[static_cast<size_t>(base)].end = static_cast<int>(t.objects.size());
}

// Finds an object inside the subtree of `root` by a path relative to it ("" is the root).
static int findInSubtree(const SceneDocument& t, int root, std::string_view rel) {
    // Walks down one name at a time: "Arm/Hand" finds the child Arm of the root, then the child
    // Hand of Arm. Names must match exactly, and among siblings of the same name the first is
    // taken.
    int cur = root;
    while (!rel.empty()) {
        size_t slash = rel.find('/');
        std::string_view part = rel.substr(0, slash);
        int next = -1;
        // The run up to `end` holds deeper descendants as well, so the parent is compared to keep
        // to direct children.
        for (int i = cur + 1; i < t.objects[static_cast<size_t>(cur)].end; ++i) {
            const DocObject& o = t.objects[static_cast<size_t>(i)];
            if (o.parent == cur && o.name == part) {
                next = i;
                break;
            }
        }
        if (next < 0) return -1;
        cur = next;
        if (slash == std::string_view::npos) break;
        rel = rel.substr(slash + 1);
    }
    return cur;
}

// Applies the entries in order, each to the document as the earlier ones left it. If one renames
// "Arm" to "Claw", a later entry must say "Claw". No objects are appended here, so indices and
// `end` values stay as they are.
void Reader::readOverrides(const JValue& v, SceneDocument& t, int root, int file, const std::string& prefabName,
                           const At& at) {
    if (!v.isArray()) {
        error(at, "overrides", "expected an array of overrides, got " + describe(v));
        return;
    }
    for (size_t i = 0; i < v.size() && !full(); ++i) {
        const JValue& ov = v[i];
        std::string where = "overrides[" + std::to_string(i) + "]";
        if (!ov.isObject()) {
            error(at, where, "expected an object {\"path\": ..., \"component\": ..., \"fields\": {...}}, got " +
                                 describe(ov));
            continue;
        }
        const JValue* path = ov.find("path");
        if (!path || !path->isString()) {
            error(at, where + ".path", "an override needs the \"path\" of an object inside the prefab (\"\" for its root)");
            continue;
        }
        std::string rel(path->str());
        const std::string overridePath = rel.empty() ? std::string(at.path) : childPath(at.path, rel);
        At oat{file, overridePath, {}};
        checkDuplicates(ov, oat, where);
        int target = findInSubtree(t, root, rel);
        if (target < 0) {
            error(oat, where + ".path", "no object at '" + rel + "' inside prefab '" + prefabName + "'");
            continue;
        }
        // The keys are gathered first and applied afterwards, so their order in the JSON doesn't
        // matter: "set" goes first, then "enabled", then "fields".
        const JValue* set = nullptr;
        const JValue* fields = nullptr;
        const JValue* enabled = nullptr;
        std::string component;
        // With an unusable component name the whole entry is passed over, "set" included.
        bool bad = false;
        for (const JMember& m : ov.members()) {
            if (m.key == "path") continue;
            if (m.key == "set") {
                set = &m.value;
            } else if (m.key == "fields") {
                fields = &m.value;
            } else if (m.key == "enabled") {
                enabled = &m.value;
            } else if (m.key == "component") {
                if (m.value.isString()) {
                    component = m.value.str();
                } else {
                    error(oat, where + ".component", "expected a component type name, got " + describe(m.value));
                    bad = true;
                }
            } else {
                error(oat, where + "." + std::string(m.key),
                      "unknown key (an override has \"path\", \"set\", \"component\", \"enabled\", \"fields\")");
            }
        }
        if (bad) continue;
        if (set) {
            if (!set->isObject()) {
                error(oat, where + ".set", "expected an object of properties, got " + describe(*set));
            } else {
                checkDuplicates(*set, oat, where + ".set");
                // "id" is ruled out first because readProperty would accept it and declare a new
                // id. A bad value for a known key is reported inside readProperty and gets no
                // second error here.
                for (const JMember& m : set->members())
                    if (m.key == "id" || !readProperty(m.key, m.value, t, target, oat))
                        error(oat, where + ".set." + std::string(m.key),
                              "an override can set \"name\", \"tag\", \"layer\", \"active\", \"transform\"");
            }
        }
        // An entry with just "set" is complete at this point. A "component" of "" counts as not
        // given.
        if (component.empty()) {
            if (fields || enabled)
                error(oat, where, "\"fields\" and \"enabled\" need the \"component\" they belong to");
            continue;
        }
        At cat{file, oat.path, component};
        if (component == "Model" && fields && fields->find("path")) {
            error(cat, "path", "a Model's path cannot be overridden (its parts are built when the prefab is read)");
            continue;
        }
        // The first component of the type takes the override. The prefab's components stand before
        // those the instance adds, so they are matched first.
        auto& comps = t.objects[static_cast<size_t>(target)].components;
        auto c = std::find_if(comps.begin(), comps.end(), [&](const DocComponent& d) { return d.type == component; });
        if (c == comps.end()) {
            error(cat, {}, "the prefab's object has no component of this type to override");
            continue;
        }
        if (enabled) {
            if (enabled->isBool())
                c->enabled = enabled->boolean();
            else
                error(cat, "enabled", "expected true or false, got " + describe(*enabled));
        }
        if (fields) {
            if (!fields->isObject()) {
                error(cat, "fields", "expected an object of fields by name, got " + describe(*fields));
                continue;
            }
            if (std::string_view d = fields->duplicateKey(); !d.empty())
                error(cat, std::string(d), "the field is given twice");
            // An override replaces whole field values; its references resolve in the file it is written in.
            for (const JMember& m : fields->members()) {
                // Checked here because readModels skips the components that came with the prefab
                // and would not look at the new mesh name.
                std::string why;
                if (component == "MeshRenderer" && m.key == "mesh" && m.value.isString() &&
                    !checkModelMesh(contentDir_, m.value.str(), why))
                    error(cat, "mesh", why);
                // Carries the overriding file and its scope 0, while the component's other fields
                // keep the origin they had. One component can therefore hold fields from several
                // files.
                DocField f{m.key, &m.value, Origin{file, 0}};
                // Replaces the field in place if the component has it, else adds it, so an
                // override can also set a field the prefab left out.
                auto old = std::find_if(c->fields.begin(), c->fields.end(),
                                        [&](const DocField& d) { return d.name == m.key; });
                if (old == c->fields.end())
                    c->fields.push_back(f);
                else
                    *old = f;
            }
        }
    }
}

// Gives the prefab as a document of its own, with indices from 0, reading the file at first use.
// The result belongs to prefabs_ and stays valid while other prefabs are added. Null means it
// can't be used.
const SceneDocument* Reader::prefab(const std::string& rel, const At& site) {
    // Makes spellings such as "./a.json" and "b/../a.json" share the entry "a.json". It works on
    // the text alone, without looking at the disk.
    std::string key = std::filesystem::path(rel).lexically_normal().generic_string();
    // Must be checked before reading: a prefab in progress isn't in the cache yet, so including
    // itself would recurse without end. If A includes B and B includes A, the message ends in "A
    // -> B -> A".
    auto onStack = std::find(stack_.begin(), stack_.end(), key);
    if (onStack != stack_.end()) {
        std::string chain;
        for (auto it = onStack; it != stack_.end(); ++it) chain += *it + " -> ";
        error(site, "prefab", "prefab '" + key + "' includes itself: " + chain + key);
        return nullptr;
    }
    auto cached = prefabs_.find(key);
    // May be null, without a new error, since the failure was reported when the entry was made.
    if (cached != prefabs_.end()) return cached->second.get();

    std::string full = contentDir_.empty() ? key : contentDir_ + "/" + key;
    std::string text, why;
    if (!readTextFile(full, text, why)) {
        error(site, "prefab", "cannot read prefab '" + key + "' (looked for " + full + ": " + why + ")");
        prefabs_[key] = nullptr;
        return nullptr;
    }
    int file = static_cast<int>(files.size());
    // Before parsing, because a syntax error looks its file name up here.
    files.push_back(full);
    const JValue* j = parse(std::move(text), file);
    if (!j) {
        prefabs_[key] = nullptr;
        return nullptr;
    }
    At at{file, {}, {}};
    const JValue* obj = j->find("object");
    // Exactly one member is accepted, so an extra key beside "object" is refused too.
    if (!j->isObject() || !obj || j->size() != 1) {
        error(at, {}, "a prefab file is an object {\"object\": {...}} holding one object tree");
        prefabs_[key] = nullptr;
        return nullptr;
    }
    auto tree = std::make_unique<SceneDocument>();
    // Scope 0 of a prefab has its root at object 0, the first that readObject appends.
    // readInstance moves both numbers when it copies the tree.
    tree->scopes.push_back(ScopeDecl{0});
    // The count before and after tells whether this prefab, or one first read within it, had
    // errors; such a tree is dropped.
    size_t before = errors_.found();
    stack_.push_back(key);
    readObject(*obj, *tree, -1, file, {}, "object", 0);
    stack_.pop_back();
    // Creates the entry as null, and it stays so unless the read added no errors.
    auto& slot = prefabs_[key];
    if (errors_.found() == before) slot = std::move(tree);
    return slot.get();
}

// Common path of both entry points: parse, read, then accept or refuse the document as a whole.
// Any error gives null, with the reasons in `errors`.
SceneDocumentPtr readFrom(std::string text, const std::string& name, const std::string& contentDir,
                          std::vector<SceneError>& errors) {
    Reader r(contentDir, errors);
    // The scene must be file 0, the number readScene and the syntax error of the scene's text use.
    r.files.push_back(name);
    const JValue* j = r.parse(std::move(text), 0);
    if (!j) return nullptr;
    SceneDocumentPtr doc(new SceneDocument);
    r.readScene(*j, *doc);
    if (r.errorsFound() > 0) return nullptr;
    // The document takes over the names its file numbers refer to and the trees its fields point
    // into; both would otherwise go away with the reader. The cached prefabs can go, as their
    // objects were copied.
    doc->files = std::move(r.files);
    doc->trees = std::move(r.trees);
    return doc;
}

}  // namespace
}  // namespace scenefile

// No Reader exists yet when the file can't be read, so that error goes straight into `errors`.
// Otherwise `path` also serves as the file name in messages.
SceneDocumentPtr readSceneDocument(const std::string& path, const std::string& contentDir,
                                   std::vector<SceneError>& errors) {
    std::string text, why;
    if (!scenefile::readTextFile(path, text, why)) {
        errors.push_back(SceneError{path, {}, {}, {}, "cannot read the scene file: " + why});
        return nullptr;
    }
    return scenefile::readFrom(std::move(text), path, contentDir, errors);
}

// For text already in memory; `name` just labels it in errors. Prefabs and models it refers to are
// still read from under `contentDir`. The text is copied, because the parser takes its input over.
SceneDocumentPtr parseSceneDocument(const std::string& text, const std::string& name, const std::string& contentDir,
                                    std::vector<SceneError>& errors) {
    return scenefile::readFrom(text, name, contentDir, errors);
}

}  // namespace sk
