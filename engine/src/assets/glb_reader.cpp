// The .glb reader. Everything the JSON says is distrusted: every index is
// checked against its array, every byte range against its buffer view and
// buffer, with 64-bit arithmetic so that no sum wraps.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/model_file.h"
#include "engine/file_read.h"
#include "scenefile/json_tree.h"

namespace sk {

namespace {

// The scene files' arena parser: a model's JSON reads several times faster
// through it than through a general-purpose document.
using Json = scenefile::JValue;
using scenefile::JType;

enum class Kind { Object, Array, String, Bool, Number };

// optional() passes a Kind so that one function can check the type of any member and build the
// error text for it.
bool isKind(const Json& v, Kind k) {
    switch (k) {
        case Kind::Object: return v.isObject();
        case Kind::Array: return v.isArray();
        case Kind::String: return v.isString();
        case Kind::Bool: return v.isBool();
        case Kind::Number: return v.isNumber();
    }
    return false;
}

// Used only to word the error in optional(). The parser's three number types share one word,
// because a JSON author sees just "number".
const char* kindName(const Json& v) {
    switch (v.type()) {
        case JType::Null: return "null";
        case JType::Bool: return "boolean";
        case JType::Int:
        case JType::Unsigned:
        case JType::Float: return "number";
        case JType::String: return "string";
        case JType::Array: return "array";
        case JType::Object: return "object";
    }
    return "?";
}

// A non-negative integer, else UINT64_MAX.
uint64_t naturalOf(const Json& v) {
    // UINT64_MAX is the marker for "not a natural number", so a file that really holds
    // 18446744073709551615 is read as one less. It then still fails range checks as a huge number
    // instead of passing for a missing or malformed one.
    if (v.type() == JType::Unsigned) return v.unsignedInteger() == UINT64_MAX ? UINT64_MAX - 1 : v.unsignedInteger();
    if (v.type() == JType::Int && v.integer() >= 0) return static_cast<uint64_t>(v.integer());
    // Negative integers, floats and every other type end here. A value the parser typed as Float
    // is refused even when it is whole.
    return UINT64_MAX;
}

// Copies the characters, so the result does not depend on the JSON tree staying alive.
std::string str(const Json& v) { return std::string(v.str()); }

// These constants match what readU32() assembles: the first character sits in the lowest byte, so
// the 'g' of "glTF" is the 0x67 at the right end.
constexpr uint32_t kMagic = 0x46546C67;      // "glTF"
constexpr uint32_t kChunkJson = 0x4E4F534A;  // "JSON"
constexpr uint32_t kChunkBin = 0x004E4942;   // "BIN\0"
// Far above any asset of ours; keeps a hostile count from asking for gigabytes.
constexpr uint64_t kMaxElements = 1u << 24;
// Counted in steps below a root, which has depth 0. A node at depth 64 is accepted and one at
// depth 65 is refused.
constexpr int kMaxDepth = 64;

// Little-endian, put together byte by byte, so p needs no alignment and the host's byte order does
// not matter. The caller must know that four bytes are there. The casts come before the shifts
// because a byte of 0x80 or more shifted by 24 as an int would land in the sign bit.
uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The linear-to-sRGB curve. Inputs at or below the threshold take the straight line, so std::pow
// never sees a negative number.
float srgbExact(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }

// Vertex colours are many: a table read between its entries is within 5e-5
// of the exact curve above the linear toe, and the toe is worked out exactly.
constexpr int kSrgbSteps = 1024;
// One entry more than there are steps, so that entry i + 1 exists for the last interval, 1023 to
// 1024. It is filled during static initialisation, so code that runs earlier in another static
// initialiser must not count on it.
const std::array<float, kSrgbSteps + 1> kSrgbTable = [] {
    std::array<float, kSrgbSteps + 1> t{};
    for (int i = 0; i <= kSrgbSteps; ++i) t[static_cast<size_t>(i)] = srgbExact(static_cast<float>(i) / kSrgbSteps);
    return t;
}();

// Values outside 0..1 are clamped, not refused. A NaN would pass through the clamp and reach the
// int conversion, so callers must not pass one: numbers() rejects them and component() turns them
// into 0.
float srgbFromLinear(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    if (c < 0.01f) return srgbExact(c);
    float x = c * kSrgbSteps;
    // For 0.3, x is 307.2, so i is 307, f is about 0.2 and the result is 0.8 of entry 307 plus 0.2
    // of entry 308. For 1.0, x is 1024; the min holds i at 1023 and f becomes 1, which gives
    // exactly the last entry.
    auto i = std::min(static_cast<int>(x), kSrgbSteps - 1);
    float f = x - static_cast<float>(i);
    return kSrgbTable[static_cast<size_t>(i)] * (1 - f) + kSrgbTable[static_cast<size_t>(i) + 1] * f;
}

// Thrown by Reader::fail() and caught in readModelFile(), which puts the model's name in front. It
// has no base class, so a handler for std::exception would not catch it.
struct Failure {
    std::string message;
};

// A checked byte range of one accessor.
struct View {
    // Points into the caller's file bytes and owns nothing. It stays null when count is 0, so no
    // element may be read then.
    const uint8_t* data = nullptr;
    uint64_t count = 0;
    // Bytes from the start of one element to the start of the next. accessor() fills in the
    // element's own size when the buffer view states no stride, so it is not 0 in a finished View.
    uint64_t stride = 0;
    int components = 0;   // 1 SCALAR, 2 VEC2, 3 VEC3, 4 VEC4
    // The glTF code, one of those componentSize() knows. accessor() refuses the others before a
    // View gets out.
    int componentType = 0;
    // Integers of 8 or 16 bits are then scaled to 0..1, or to -1..1 if signed. component() ignores
    // the flag for floats and 32-bit integers.
    bool normalized = false;
};

// Bytes per component for a glTF component type. 0 means unknown, and accessor() turns that into
// an error.
int componentSize(int type) {
    switch (type) {
        case 5120:
        case 5121: return 1;
        case 5122:
        case 5123: return 2;
        case 5125:
        case 5126: return 4;
        default: return 0;
    }
}

// Reads one file, once. run() goes through the parts in dependency order: the container yields the
// JSON and the binary chunk, the buffer views cut that chunk into ranges, and accessor() turns an
// accessor's index into a checked View that component() and vec3() read without further checks.
// Results are appended to out_, and later steps check their indices against what earlier steps put
// there. Any error leaves through fail() as a Failure.
class Reader {
public:
    // Both references are kept, not copied: bytes must outlive the reader, since bin_, views_ and
    // each View point into it. The ModelFile must come in empty, because entries are appended and
    // their indices are used as they stand.
    Reader(std::span<const uint8_t> bytes, ModelFile& out) : bytes_(bytes), out_(out) {}
    void run();

private:
    [[noreturn]] static void fail(std::string m) { throw Failure{std::move(m)}; }

    const Json& member(const Json& o, const char* key, const std::string& where) const;
    const Json* optional(const Json& o, const char* key, const std::string& where, Kind kind) const;
    uint64_t index(const Json& o, const char* key, size_t size, const std::string& where, const char* what) const;
    uint64_t integer(const Json& o, const char* key, uint64_t fallback, const std::string& where) const;
    std::string text(const Json& o, const char* key, const std::string& where) const;
    void numbers(const Json& o, const char* key, float* out, size_t n, const std::string& where) const;
    const Json& array(const char* key) const;
    const Json& item(const Json& arr, uint64_t i) const { return arr[static_cast<size_t>(i)]; }

    void readContainer();
    void readBuffers();
    View accessor(uint64_t i, const std::string& user);
    float component(const View& v, uint64_t element, int c) const;
    Vec3 vec3(const View& v, uint64_t element) const;
    void readMaterials();
    void readMeshes();
    void readPrimitive(const Json& p, const std::string& where, ModelPrimitive& out);
    void readNodes();
    void readDetailLevels();
    void readAnimations();

    std::span<const uint8_t> bytes_;
    ModelFile& out_;
    scenefile::JsonTree tree_;
    // Points at tree_.root and is set by readContainer(). Until then array() must not be called.
    const Json* doc_ = nullptr;
    Json empty_;  // stands in for an array the file leaves out
    std::span<const uint8_t> bin_;
    // views_ and strides_ run in parallel, one entry per buffer view. A stride of 0 means that the
    // view states none.
    std::vector<std::span<const uint8_t>> views_;
    std::vector<uint64_t> strides_;
    std::vector<int> remap_;  // glTF node index -> index in out_.nodes, -1 outside the scene
};

// For members that must exist. The type is not checked here, so callers test it themselves before
// they go into the value.
const Json& Reader::member(const Json& o, const char* key, const std::string& where) const {
    const Json* v = o.find(key);
    if (!v) fail(where + ": '" + key + "' is missing");
    return *v;
}

// Null means that the member is absent. A member that is present with the wrong type is an error,
// so a malformed file does not slip through as one that uses the default.
const Json* Reader::optional(const Json& o, const char* key, const std::string& where, Kind kind) const {
    const Json* v = o.find(key);
    if (!v) return nullptr;
    if (!isKind(*v, kind)) fail(where + ": '" + key + "' has the wrong type (" + kindName(*v) + ")");
    return v;
}

// Callers that need the member pass UINT64_MAX as the fallback and test for it. That is
// unambiguous because a number in the file never comes back as UINT64_MAX from naturalOf().
uint64_t Reader::integer(const Json& o, const char* key, uint64_t fallback, const std::string& where) const {
    const Json* v = o.find(key);
    if (!v) return fallback;
    uint64_t n = naturalOf(*v);
    if (n == UINT64_MAX) fail(where + ": '" + key + "' must be a non-negative integer");
    return n;
}

// Returns a value below size, so the caller can subscript with it straight away. With a size of 0
// every index is refused. `what` is the plural noun for the message, as in "(3 buffers)".
uint64_t Reader::index(const Json& o, const char* key, size_t size, const std::string& where, const char* what) const {
    uint64_t i = integer(o, key, UINT64_MAX, where);
    if (i == UINT64_MAX) fail(where + ": '" + key + "' is missing");
    if (i >= size) fail(where + ": " + key + " " + std::to_string(i) + " is out of range (" + std::to_string(size) +
                        " " + what + ")");
    return i;
}

// A missing member and an empty string give the same result, and callers treat both as "not
// given".
std::string Reader::text(const Json& o, const char* key, const std::string& where) const {
    const Json* s = optional(o, key, where, Kind::String);
    return s ? str(*s) : std::string();
}

// Leaves out untouched when the member is absent, so the caller fills it with the defaults first.
// An array that is present must hold exactly n finite numbers; a shorter one is not topped up from
// the defaults.
void Reader::numbers(const Json& o, const char* key, float* out, size_t n, const std::string& where) const {
    const Json* a = optional(o, key, where, Kind::Array);
    if (!a) return;
    if (a->size() != n) fail(where + ": '" + key + "' needs " + std::to_string(n) + " numbers");
    for (size_t i = 0; i < n; ++i) {
        if (!(*a)[i].isNumber()) fail(where + ": '" + key + "' needs " + std::to_string(n) + " numbers");
        double d = (*a)[i].number();
        if (!std::isfinite(d)) fail(where + ": '" + key + "' holds a number that is not finite");
        out[i] = static_cast<float>(d);
    }
}

// An array of the top-level object, empty if the file leaves it out. The elements are checked to
// be objects here, so callers can look up members in them at once.
const Json& Reader::array(const char* key) const {
    const Json* v = doc_->find(key);
    if (!v) return empty_;
    if (!v->isArray()) fail(std::string("'") + key + "' is not an array");
    for (const Json& e : v->items())
        if (!e.isObject()) fail(std::string("'") + key + "' holds something that is not an object");
    return *v;
}

// Cuts the file into chunks without copying them, then parses the JSON. It has to run first, since
// everything after it needs doc_ and bin_.
void Reader::readContainer() {
    if (bytes_.size() < 12) fail("too short for a .glb header (" + std::to_string(bytes_.size()) + " bytes)");
    if (readU32(bytes_.data()) != kMagic) fail("not a .glb file (bad magic)");
    if (uint32_t v = readU32(bytes_.data() + 4); v != 2) fail("glTF container version " + std::to_string(v) + ", not 2");
    // From here on the header's length is the limit, not the file's size. Bytes after it are
    // ignored.
    uint64_t total = readU32(bytes_.data() + 8);
    if (total > bytes_.size())
        fail("the header's length " + std::to_string(total) + " exceeds the file's " + std::to_string(bytes_.size()) +
             " bytes (truncated?)");
    uint64_t at = 12;
    std::span<const uint8_t> json;
    // at never exceeds total, so total - at cannot wrap below zero in the checks that follow.
    for (int chunk = 0; at < total; ++chunk) {
        if (total - at < 8) fail("chunk " + std::to_string(chunk) + ": header cut off at byte " + std::to_string(at));
        uint64_t length = readU32(bytes_.data() + at);
        uint32_t type = readU32(bytes_.data() + at + 4);
        at += 8;
        // Compared with the bytes that are left after the chunk's header, not with the whole file.
        if (length > total - at)
            fail("chunk " + std::to_string(chunk) + ": length " + std::to_string(length) + " runs past the end (" +
                 std::to_string(total - at) + " bytes left)");
        std::span<const uint8_t> body = bytes_.subspan(at, length);
        if (chunk == 0) {
            if (type != kChunkJson) fail("chunk 0 is not the JSON chunk");
            json = body;
        } else if (chunk == 1 && type == kChunkBin) {
            // Only the second chunk can be the binary one. Any other chunk after the JSON is
            // stepped over without an error.
            bin_ = body;
        }
        at += length;
        // Chunks start on multiples of 4: a body that ends at byte 33 is followed by a chunk at
        // 36. The min is for a last chunk without padding, where rounding up would step past total
        // and break the subtractions above.
        at = std::min<uint64_t>((at + 3) & ~uint64_t(3), total);
    }
    // Also catches a header length of 12 or less, where the loop never runs, and a JSON chunk with
    // no bytes in it.
    if (json.empty()) fail("no JSON chunk");
    std::string err;
    if (!scenefile::parseJson(std::string(json.begin(), json.end()), tree_, err)) fail("not valid JSON: " + err);
    doc_ = &tree_.root;
    if (!doc_->isObject()) fail("the JSON chunk is not an object");
    const Json& asset = member(*doc_, "asset", "the file");
    // rfind with position 0 is a prefix test: "2.0" and "2.1" pass, while "20", "1.0" and a
    // missing version fail.
    if (!asset.isObject() || text(asset, "version", "asset").rfind("2.", 0) != 0)
        fail("asset: not glTF version 2");
}

// Fills views_ and strides_, which accessor() depends on. Buffers are needed only to cut the
// views, so they stay local.
void Reader::readBuffers() {
    const Json& buffers = array("buffers");
    std::vector<std::span<const uint8_t>> data;
    for (size_t i = 0; i < buffers.size(); ++i) {
        std::string where = "buffer " + std::to_string(i);
        const Json& b = buffers[i];
        if (b.find("uri")) fail(where + ": external buffers are not supported (keep everything in the .glb)");
        // With this check data holds one span at most, so a buffer view can refer only to buffer
        // 0.
        if (i > 0) fail(where + ": only the .glb's own binary chunk can be a buffer");
        uint64_t length = integer(b, "byteLength", UINT64_MAX, where);
        if (length == UINT64_MAX) fail(where + ": 'byteLength' is missing");
        // A shorter byteLength is fine, as the chunk may end in padding. The span is cut to the
        // stated length, so views cannot reach into that padding.
        if (length > bin_.size())
            fail(where + ": byteLength " + std::to_string(length) + " exceeds the binary chunk's " +
                 std::to_string(bin_.size()) + " bytes");
        data.push_back(bin_.subspan(0, length));
    }
    const Json& views = array("bufferViews");
    for (size_t i = 0; i < views.size(); ++i) {
        std::string where = "buffer view " + std::to_string(i);
        const Json& v = views[i];
        uint64_t b = index(v, "buffer", data.size(), where, "buffers");
        uint64_t offset = integer(v, "byteOffset", 0, where);
        uint64_t length = integer(v, "byteLength", UINT64_MAX, where);
        if (length == UINT64_MAX) fail(where + ": 'byteLength' is missing");
        uint64_t stride = integer(v, "byteStride", 0, where);
        // 0 is let through because it stands for "not stated" here; a byteStride of 0 written in
        // the file is read the same way.
        if (stride != 0 && (stride < 4 || stride > 252 || stride % 4 != 0))
            fail(where + ": byteStride " + std::to_string(stride) + " is not a multiple of 4 from 4 to 252");
        // Subtracting instead of adding keeps huge values from wrapping. With a buffer of 100
        // bytes, offset 90 and length 20, the test is 20 > 10 and fails the file. The first half
        // must come first, or the subtraction itself could wrap.
        if (offset > data[b].size() || length > data[b].size() - offset)
            fail(where + ": bytes " + std::to_string(offset) + " + " + std::to_string(length) + " exceed buffer " +
                 std::to_string(b) + " (" + std::to_string(data[b].size()) + " bytes)");
        views_.push_back(data[b].subspan(offset, length));
        strides_.push_back(stride);
    }
}

// Resolves an accessor to a View whose elements all lie inside its buffer view, which is what lets
// component() and vec3() read without bounds checks. `user` names whoever refers to the accessor
// and appears only in the out-of-range message; other errors name the accessor itself.
View Reader::accessor(uint64_t i, const std::string& user) {
    const Json& accessors = array("accessors");
    if (i >= accessors.size())
        fail(user + ": accessor " + std::to_string(i) + " is out of range (" + std::to_string(accessors.size()) +
             " accessors)");
    std::string where = "accessor " + std::to_string(i);
    const Json& a = accessors[i];
    if (a.find("sparse")) fail(where + ": sparse accessors are not supported");
    uint64_t view = index(a, "bufferView", views_.size(), where, "buffer views");
    View v;
    v.componentType = static_cast<int>(integer(a, "componentType", 0, where));
    int size = componentSize(v.componentType);
    if (size == 0) fail(where + ": componentType " + std::to_string(v.componentType) + " is not one glTF knows");
    std::string type = text(a, "type", where);
    static const char* const kTypes[] = {"SCALAR", "VEC2", "VEC3", "VEC4"};
    for (int k = 0; k < 4; ++k)
        if (type == kTypes[k]) v.components = k + 1;
    if (v.components == 0) fail(where + ": type '" + type + "' is not supported here");
    const Json* norm = optional(a, "normalized", where, Kind::Bool);
    v.normalized = norm && norm->boolean();
    v.count = integer(a, "count", UINT64_MAX, where);
    if (v.count == UINT64_MAX) fail(where + ": 'count' is missing");
    // Keeps the size sum below small as well: 252 * 2^24 is still under 2^32.
    if (v.count > kMaxElements) fail(where + ": count " + std::to_string(v.count) + " is beyond what a model may hold");
    uint64_t offset = integer(a, "byteOffset", 0, where);
    uint64_t element = static_cast<uint64_t>(size) * static_cast<uint64_t>(v.components);
    // Without a stated stride the elements are packed: a VEC3 of floats takes 3 * 4 = 12 bytes.
    v.stride = strides_[view] ? strides_[view] : element;
    if (offset % static_cast<uint64_t>(size) != 0) fail(where + ": byteOffset is not aligned to its components");
    std::span<const uint8_t> bytes = views_[view];
    if (v.count > 0) {
        // The last element needs only its own bytes, not a whole stride. Three 12-byte elements
        // with a stride of 16 need 16 * 2 + 12 = 44 bytes, not 48. An offset near 2^64 could wrap
        // this sum, which is why the next line tests the offset by itself too.
        uint64_t need = offset + v.stride * (v.count - 1) + element;
        if (offset > bytes.size() || need > bytes.size())
            fail(where + ": count " + std::to_string(v.count) + " exceeds its buffer view (" + std::to_string(need) +
                 " bytes needed, " + std::to_string(bytes.size()) + " there)");
        v.data = bytes.data() + offset;
    }
    return v;
}

// Reads one component as a float. The caller keeps element below v.count and c below v.components;
// nothing is checked here.
float Reader::component(const View& v, uint64_t element, int c) const {
    const uint8_t* p = v.data + element * v.stride + static_cast<uint64_t>(c) * componentSize(v.componentType);
    switch (v.componentType) {
        case 5126: {
            float f;
            // Copied out rather than read through a float pointer, because p points into a plain
            // byte buffer that may not be aligned for a float.
            std::memcpy(&f, p, 4);
            // A NaN or infinity in the data becomes 0 instead of failing the file, so callers can
            // rely on finite values.
            return std::isfinite(f) ? f : 0.0f;
        }
        case 5121: return v.normalized ? p[0] / 255.0f : p[0];
        case 5120: {
            auto s = static_cast<int8_t>(p[0]);
            // Signed bytes reach one step further down than up: -128 / 127 is about -1.008, so the
            // result is held at -1. The 16-bit case below does the same for -32768.
            return v.normalized ? std::max(s / 127.0f, -1.0f) : s;
        }
        case 5123: {
            uint16_t u = static_cast<uint16_t>(p[0] | p[1] << 8);
            return v.normalized ? u / 65535.0f : u;
        }
        case 5122: {
            auto s = static_cast<int16_t>(p[0] | p[1] << 8);
            return v.normalized ? std::max(s / 32767.0f, -1.0f) : s;
        }
        default: return static_cast<float>(readU32(p));  // 5125
    }
}

// Positions and normals are floats nearly always: one copy per vertex.
Vec3 Reader::vec3(const View& v, uint64_t element) const {
    if (v.componentType != 5126) return Vec3(component(v, element, 0), component(v, element, 1), component(v, element, 2));
    float f[3];
    std::memcpy(f, v.data + element * v.stride, sizeof f);
    // One test for all three: a NaN or infinity in any of them makes the sum non-finite. Large
    // finite values can overflow the sum too, so the loop looks at each value again and leaves the
    // finite ones alone.
    if (!std::isfinite(f[0] + f[1] + f[2]))
        for (float& x : f) x = std::isfinite(x) ? x : 0.0f;
    return Vec3(f[0], f[1], f[2]);
}

// Must run before readMeshes(), which checks material indices against out_.materials.
void Reader::readMaterials() {
    const Json& materials = array("materials");
    const Json& textures = array("textures");
    const Json& images = array("images");
    for (size_t i = 0; i < materials.size(); ++i) {
        std::string where = "material " + std::to_string(i);
        const Json& m = materials[i];
        ModelMaterial mat;
        mat.name = text(m, "name", where);
        if (mat.name.empty()) mat.name = "material" + std::to_string(i);
        if (const Json* pbr = optional(m, "pbrMetallicRoughness", where, Kind::Object)) {
            // White and opaque, the value that stays if the factor is absent.
            float c[4] = {1, 1, 1, 1};
            numbers(*pbr, "baseColorFactor", c, 4, where);
            // The file's colour factors are linear and ours are kept in sRGB. Alpha is not a
            // colour and is taken as it is.
            mat.baseColor = Color{srgbFromLinear(c[0]), srgbFromLinear(c[1]), srgbFromLinear(c[2]), c[3]};
            if (const Json* t = optional(*pbr, "baseColorTexture", where, Kind::Object)) {
                // Two steps: the material names a texture, and the texture's "source" names the
                // image. Both indices are checked, but only for textures that a material uses as
                // its base colour.
                const Json& tex = textures[index(*t, "index", textures.size(), where, "textures")];
                const Json& img = images[index(tex, "source", images.size(), where + ": texture", "images")];
                // Only a name is kept, not the pixels. The image's own name comes first, then its
                // uri; if it has neither, texture stays empty.
                mat.texture = text(img, "name", where);
                if (mat.texture.empty()) mat.texture = text(img, "uri", where);
            }
        }
        float e[3] = {0, 0, 0};
        numbers(m, "emissiveFactor", e, 3, where);
        // Black when the factor is absent, which means no glow.
        mat.emission = Color{srgbFromLinear(e[0]), srgbFromLinear(e[1]), srgbFromLinear(e[2]), 1};
        out_.materials.push_back(std::move(mat));
    }
}

// Builds one mesh from an accessor per attribute, mirrored in X. The vertex count comes from
// POSITION, and every other attribute read here must match it. `where` starts each message.
void Reader::readPrimitive(const Json& p, const std::string& where, ModelPrimitive& out) {
    if (integer(p, "mode", 4, where) != 4) fail(where + ": only triangle lists (mode 4) are supported");
    const Json& attrs = member(p, "attributes", where);
    if (!attrs.isObject()) fail(where + ": 'attributes' is not an object");
    auto mesh = std::make_shared<MeshData>();
    uint64_t n = 0;
    // Shared by all calls of the lambda below. Each call that finds its attribute overwrites it,
    // so a returned pointer is good only until the next call. That is why n is copied out of pos
    // before NORMAL is looked up.
    View v;
    auto attribute = [&](const char* name, int minComponents, int maxComponents) -> const View* {
        const Json* a = attrs.find(name);
        if (!a) return nullptr;
        if (naturalOf(*a) == UINT64_MAX) fail(where + ": attribute " + name + " is not an index");
        v = accessor(naturalOf(*a), where + ": attribute " + name);
        if (v.components < minComponents || v.components > maxComponents)
            fail(where + ": attribute " + name + " has " + std::to_string(v.components) + " components");
        // POSITION is exempt because it is the attribute that sets n, which is still 0 at that
        // point.
        if (std::strcmp(name, "POSITION") != 0 && v.count != n)
            fail(where + ": attribute " + name + " has " + std::to_string(v.count) + " entries for " +
                 std::to_string(n) + " vertices");
        return &v;
    };
    const View* pos = attribute("POSITION", 3, 3);
    if (!pos) fail(where + ": attribute POSITION is missing");
    if (pos->componentType != 5126) fail(where + ": POSITION must be float");
    n = pos->count;
    mesh->vertices.resize(n);
    for (uint64_t i = 0; i < n; ++i) {
        Vec3 p = vec3(*pos, i);
        // X is negated to go from glTF's axes to ours. Normals, node transforms and animation keys
        // get the matching change, so a mirror altered in one place must be altered in all of
        // them.
        mesh->vertices[i] = Vec3(-p.x, p.y, p.z);
    }
    if (const View* nor = attribute("NORMAL", 3, 3)) {
        mesh->normals.resize(n);
        for (uint64_t i = 0; i < n; ++i) {
            Vec3 q = vec3(*nor, i);
            mesh->normals[i] = Vec3(-q.x, q.y, q.z);
        }
    }
    if (const View* uv = attribute("TEXCOORD_0", 2, 2)) {
        mesh->uvs.resize(n);
        for (uint64_t i = 0; i < n; ++i) mesh->uvs[i] = Vec2(component(*uv, i, 0), component(*uv, i, 1));
    }
    // Three or four components are accepted; with three, alpha is 1. As in the materials, the
    // colours go through the sRGB curve and alpha does not.
    if (const View* col = attribute("COLOR_0", 3, 4)) {
        mesh->colors.resize(n);
        for (uint64_t i = 0; i < n; ++i)
            mesh->colors[i] = Color{srgbFromLinear(component(*col, i, 0)), srgbFromLinear(component(*col, i, 1)),
                                    srgbFromLinear(component(*col, i, 2)),
                                    col->components == 4 ? std::clamp(component(*col, i, 3), 0.0f, 1.0f) : 1.0f};
    }
    if (const Json* ij = p.find("indices")) {
        if (naturalOf(*ij) == UINT64_MAX) fail(where + ": 'indices' is not an index");
        View idx = accessor(naturalOf(*ij), where + ": indices");
        if (idx.components != 1 || (idx.componentType != 5121 && idx.componentType != 5123 && idx.componentType != 5125))
            fail(where + ": indices must be unsigned 8, 16 or 32-bit scalars");
        // This also lets zero indices through, which gives a mesh without triangles.
        if (idx.count % 3 != 0) fail(where + ": " + std::to_string(idx.count) + " indices are not whole triangles");
        mesh->indices.resize(idx.count);
        for (uint64_t i = 0; i < idx.count; ++i) {
            auto v = static_cast<uint64_t>(component(idx, i, 0));
            if (idx.componentType == 5125) v = readU32(idx.data + i * idx.stride);  // exact above 2^24
            if (v >= n)
                fail(where + ": index " + std::to_string(i) + " is " + std::to_string(v) + ", outside the " +
                     std::to_string(n) + " vertices");
            // Fits in an int, since v is below n and accessor() caps n at 2^24.
            mesh->indices[i] = static_cast<int>(v);
        }
    } else {
        // Without indices every three vertices in a row form a triangle, so the index list is
        // simply 0, 1, 2 and so on.
        if (n % 3 != 0) fail(where + ": " + std::to_string(n) + " vertices are not whole triangles");
        mesh->indices.resize(n);
        for (uint64_t i = 0; i < n; ++i) mesh->indices[i] = static_cast<int>(i);
    }
    // Mirroring X turns the winding around; swapping two corners turns it back.
    for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) std::swap(mesh->indices[t + 1], mesh->indices[t + 2]);
    // Without this member out.material keeps the value the caller's primitive came with.
    if (p.find("material")) out.material = static_cast<int>(index(p, "material", out_.materials.size(), where, "materials"));
    out.mesh = std::move(mesh);
}

// Needs the materials read before it and must itself run before readNodes(), which checks mesh
// indices against out_.meshes.
void Reader::readMeshes() {
    const Json& meshes = array("meshes");
    for (size_t i = 0; i < meshes.size(); ++i) {
        std::string where = "mesh " + std::to_string(i);
        const Json& m = meshes[i];
        ModelMesh mesh;
        mesh.name = text(m, "name", where);
        if (mesh.name.empty()) mesh.name = "mesh" + std::to_string(i);
        const Json& prims = member(m, "primitives", where);
        if (!prims.isArray() || prims.size() == 0) fail(where + ": 'primitives' is not a non-empty array");
        for (size_t k = 0; k < prims.size(); ++k) {
            std::string pw = where + " primitive " + std::to_string(k);
            if (!prims[k].isObject()) fail(pw + ": not an object");
            // The primitive is created in place and filled through the reference. Nothing else is
            // added to the vector until the call returns, so the reference stays good.
            readPrimitive(prims[k], pw, mesh.primitives.emplace_back());
        }
        out_.meshes.push_back(std::move(mesh));
    }
}

// Works in two passes. The first reads every node in file order and records parents, still in glTF
// indices. The second walks down from the roots and writes the nodes to out_.nodes in a new order,
// building paths and translating parent and child indices on the way.
void Reader::readNodes() {
    const Json& nodes = array("nodes");
    const size_t count = nodes.size();
    std::vector<int> parent(count, -1);
    std::vector<ModelNode> raw(count);
    for (size_t i = 0; i < count; ++i) {
        std::string where = "node " + std::to_string(i);
        const Json& j = nodes[i];
        ModelNode& n = raw[i];
        n.name = text(j, "name", where);
        if (n.name.empty()) n.name = "node" + std::to_string(i);
        // '/' joins names into paths, so a name that held one would make a path ambiguous.
        if (n.name.find('/') != std::string::npos) fail(where + ": the name '" + n.name + "' holds a '/'");
        if (j.find("matrix")) fail(where + ": matrix transforms are not supported (write translation/rotation/scale)");
        float t[3] = {0, 0, 0}, r[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
        numbers(j, "translation", t, 3, where);
        numbers(j, "rotation", r, 4, where);
        numbers(j, "scale", s, 3, where);
        n.position = Vec3(-t[0], t[1], t[2]);
        // glTF stores x, y, z, w while the constructor takes w first. Mirroring X keeps a turn
        // about X and reverses turns about Y and Z: 90 degrees about Y, (0, 0.707, 0, 0.707),
        // becomes w 0.707 and y -0.707.
        Quat q(r[3], r[0], -r[1], -r[2]);
        float len = glm::length(q);
        // Normalised here because the file's values need not have length 1. A quaternion of nearly
        // zero length has no direction to keep and becomes the identity.
        n.rotation = len > 1e-6f ? q / len : identityQuat();
        n.scale = Vec3(s[0], s[1], s[2]);
        if (j.find("mesh")) n.mesh = static_cast<int>(index(j, "mesh", out_.meshes.size(), where, "meshes"));
        if (const Json* ch = optional(j, "children", where, Kind::Array)) {
            for (const Json& c : ch->items()) {
                const uint64_t k64 = naturalOf(c);
                // Catches entries that are not natural numbers too, since naturalOf() gives
                // UINT64_MAX for them.
                if (k64 >= count) fail(where + ": a child index is out of range (" + std::to_string(count) + " nodes)");
                const auto k = static_cast<size_t>(k64 % count);  // the same as k64; spelt so that g++ sees the bound
                // Also fires when one node lists the same child twice, and when a node lists
                // itself.
                if (parent[k] >= 0 || k == i) fail(where + ": node " + std::to_string(k) + " has two parents");
                parent[k] = static_cast<int>(i);
                n.children.push_back(static_cast<int>(k));
            }
        }
    }
    std::vector<int> roots;
    const Json& scenes = array("scenes");
    if (scenes.size() > 0) {
        // Without a "scene" member the first scene is used. Only one scene is read.
        uint64_t which = integer(*doc_, "scene", 0, "the file");
        if (which >= scenes.size()) fail("scene " + std::to_string(which) + " is out of range");
        if (const Json* ns = optional(scenes[which], "nodes", "scene", Kind::Array))
            for (const Json& c : ns->items()) {
                if (naturalOf(c) >= count) fail("scene " + std::to_string(which) + ": a node index is out of range");
                auto k = static_cast<size_t>(naturalOf(c));
                if (parent[k] >= 0)
                    fail("scene " + std::to_string(which) + ": node " + std::to_string(k) + " is a child, not a root");
                roots.push_back(static_cast<int>(k));
            }
    } else {
        // A file with no scenes at all: every node without a parent counts as a root.
        for (size_t i = 0; i < count; ++i)
            if (parent[i] < 0) roots.push_back(static_cast<int>(i));
    }
    // Depth first from the roots, parents before children; a loop never reaches a root.
    std::vector<int> order(count, -1);
    std::vector<std::pair<int, int>> stack;  // (node, depth)
    // Pushed in reverse so that they are popped in file order: for roots 4 and 7, 7 goes in first
    // and 4 comes out first. The children below are pushed the same way.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, 0});
    while (!stack.empty()) {
        auto [i, depth] = stack.back();
        stack.pop_back();
        // Each node has one parent at most, so this fires when the scene lists the same root
        // twice.
        if (order[static_cast<size_t>(i)] >= 0) fail("node " + std::to_string(i) + " is reached twice");
        if (depth > kMaxDepth) fail("node " + std::to_string(i) + ": nodes nest deeper than " + std::to_string(kMaxDepth));
        order[static_cast<size_t>(i)] = static_cast<int>(out_.nodes.size());
        ModelNode n = raw[static_cast<size_t>(i)];
        // The copied children are glTF indices. The list is rebuilt in out_ indices as each child
        // is popped and adds itself to its parent.
        n.children.clear();
        int p = parent[static_cast<size_t>(i)];
        // The parent was popped before its children were pushed, so its new index and its path
        // already exist.
        n.parent = p < 0 ? -1 : order[static_cast<size_t>(p)];
        n.path = n.parent < 0 ? n.name : out_.nodes[static_cast<size_t>(n.parent)].path + "/" + n.name;
        // The size before push_back is the index this node is about to get, so this has to come
        // before the push.
        if (n.parent >= 0) out_.nodes[static_cast<size_t>(n.parent)].children.push_back(static_cast<int>(out_.nodes.size()));
        else out_.roots.push_back(static_cast<int>(out_.nodes.size()));
        out_.nodes.push_back(std::move(n));
        const auto& ch = raw[static_cast<size_t>(i)].children;
        for (auto c = ch.rbegin(); c != ch.rend(); ++c) stack.push_back({*c, depth + 1});
    }
    // Nodes outside the scene are left out; a clip naming one is refused.
    remap_ = std::move(order);
    readDetailLevels();
}

// "<name>@far<metres>": a far version of the sibling "<name>" (or of its
// parent of that name, in a model that is one part).
void Reader::readDetailLevels() {
    static constexpr std::string_view kFar = "@far";
    struct Level {
        float from;
        size_t node;
    };
    // Keyed by parent as well as name, so equal names under different parents do not mix. Root
    // nodes share the parent -1.
    std::map<std::pair<int, std::string>, std::vector<Level>> sets;  // (parent, base name) -> its levels
    for (size_t i = 0; i < out_.nodes.size(); ++i) {
        const ModelNode& n = out_.nodes[i];
        // The last "@far" counts, so a base name may itself contain one.
        const size_t at = n.name.rfind(kFar);
        if (at == std::string::npos) continue;
        const std::string base = n.name.substr(0, at), number = n.name.substr(at + kFar.size());
        char* end = nullptr;
        // strtof stops at the first character it cannot use. The check below compares end with the
        // end of the text, so "40m" is refused rather than read as 40.
        const float d = number.empty() ? 0.0f : std::strtof(number.c_str(), &end);
        if (base.empty() || number.empty() || end != number.c_str() + number.size() || !(d > 0) || !std::isfinite(d))
            fail("node '" + n.path + "': a far version is named '<name>@far<metres>' with a distance above 0");
        sets[{n.parent, base}].push_back(Level{d, i});
    }
    for (auto& [key, levels] : sets) {
        const std::vector<int>& siblings = key.first < 0 ? out_.roots : out_.nodes[static_cast<size_t>(key.first)].children;
        bool nearFound = false;
        // Every sibling of that name is added at distance 0, so two of them make a tie and are
        // refused below. If there is none, and the parent does not match either, the set simply
        // starts at its smallest distance.
        for (int s : siblings)
            if (out_.nodes[static_cast<size_t>(s)].name == key.second) {
                levels.push_back(Level{0, static_cast<size_t>(s)});
                nearFound = true;
            }
        // A model of one part keeps one root: the far versions are the root's children.
        if (!nearFound && key.first >= 0 && out_.nodes[static_cast<size_t>(key.first)].name == key.second)
            levels.push_back(Level{0, static_cast<size_t>(key.first)});
        // The near version has distance 0 and all far ones are above 0, so it comes first. Equal
        // distances end up next to each other, which the check below relies on.
        std::sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.from < b.from; });
        for (size_t k = 0; k < levels.size(); ++k) {
            if (k + 1 < levels.size() && levels[k + 1].from == levels[k].from)
                fail("node '" + out_.nodes[levels[k + 1].node].path + "': two versions of '" + key.second +
                     "' start at the same distance");
            out_.nodes[levels[k].node].lodRange = Vec2(levels[k].from, k + 1 < levels.size() ? levels[k + 1].from : 0.0f);
        }
    }
}

// Must follow readNodes(), because channels name nodes by glTF index and need remap_ and the
// finished paths. Each channel becomes a list of times with one value per time.
void Reader::readAnimations() {
    const Json& animations = array("animations");
    for (size_t i = 0; i < animations.size(); ++i) {
        std::string where = "animation " + std::to_string(i);
        const Json& a = animations[i];
        ModelClip clip;
        clip.name = text(a, "name", where);
        if (clip.name.empty()) clip.name = "clip" + std::to_string(i);
        const Json& samplers = member(a, "samplers", where);
        const Json& channels = member(a, "channels", where);
        if (!samplers.isArray() || !channels.isArray()) fail(where + ": 'samplers' and 'channels' must be arrays");
        for (size_t k = 0; k < channels.size(); ++k) {
            std::string cw = where + " channel " + std::to_string(k);
            const Json& c = channels[k];
            if (!c.isObject()) fail(cw + ": not an object");
            const Json& s = samplers[index(c, "sampler", samplers.size(), cw, "samplers")];
            if (!s.isObject()) fail(cw + ": its sampler is not an object");
            const Json& target = member(c, "target", cw);
            if (!target.isObject()) fail(cw + ": 'target' is not an object");
            // Checked against all the file's nodes first; the next line then refuses those the
            // scene does not reach.
            uint64_t node = index(target, "node", remap_.size(), cw, "nodes");
            if (remap_[node] < 0) fail(cw + ": node " + std::to_string(node) + " is not in the scene");
            ClipChannel ch;
            ch.node = remap_[node];
            ch.nodePath = out_.nodes[static_cast<size_t>(ch.node)].path;
            std::string path = text(target, "path", cw);
            // Components per key: 3 for positions and scales, 4 for rotations.
            int want = 3;
            if (path == "translation") {
                ch.property = ClipProperty::Position;
            } else if (path == "rotation") {
                ch.property = ClipProperty::Rotation;
                want = 4;
            } else if (path == "scale") {
                ch.property = ClipProperty::Scale;
            } else {
                fail(cw + ": path '" + path + "' is not supported (translation, rotation, scale)");
            }
            std::string interp = text(s, "interpolation", cw);
            // LINEAR is what glTF means when the member is absent.
            if (interp.empty() || interp == "LINEAR")
                ch.interpolation = ClipInterpolation::Linear;
            else if (interp == "STEP")
                ch.interpolation = ClipInterpolation::Step;
            else
                fail(cw + ": interpolation '" + interp + "' is not supported (LINEAR, STEP)");
            // SIZE_MAX leaves the upper bound to accessor(), which checks it against the real
            // array. Here index() only makes sure that a natural number is present.
            View in = accessor(index(s, "input", SIZE_MAX, cw, "accessors"), cw + ": input");
            View outv = accessor(index(s, "output", SIZE_MAX, cw, "accessors"), cw + ": output");
            if (in.components != 1 || in.componentType != 5126) fail(cw + ": input times must be float scalars");
            if (outv.components != want || outv.componentType != 5126)
                fail(cw + ": output values must be float VEC" + std::to_string(want));
            // One value per time, and at least one key.
            if (in.count != outv.count || in.count == 0)
                fail(cw + ": " + std::to_string(in.count) + " times for " + std::to_string(outv.count) + " values");
            // Starting at 0 also refuses a negative first time. Equal neighbouring times are
            // allowed.
            float last = 0;
            for (uint64_t t = 0; t < in.count; ++t) {
                float time = component(in, t, 0);
                if (time < last) fail(cw + ": key " + std::to_string(t) + " goes back in time");
                last = time;
                ch.times.push_back(time);
                // Three components exist for every property because of the check on want. The
                // fourth is read only for rotations and is 0 otherwise.
                Vec4 v(component(outv, t, 0), component(outv, t, 1), component(outv, t, 2),
                       want == 4 ? component(outv, t, 3) : 0.0f);
                // The same mirror as the nodes' own transforms.
                if (ch.property == ClipProperty::Position) v.x = -v.x;
                if (ch.property == ClipProperty::Rotation) {
                    v.y = -v.y;
                    v.z = -v.z;
                }
                ch.values.push_back(v);
            }
            // The clip lasts until the latest key of any channel; a channel that ends earlier does
            // not shorten it.
            clip.length = std::max(clip.length, last);
            clip.channels.push_back(std::move(ch));
        }
        out_.clips.push_back(std::move(clip));
    }
}

// The order matters: each step checks indices against what the steps before it have filled in.
void Reader::run() {
    readContainer();
    readBuffers();
    readMaterials();
    readMeshes();
    readNodes();
    readAnimations();
}

}  // namespace

// Returns the first match or -1. Siblings may share a name and therefore a path, and then only the
// first of them can be found this way.
int ModelFile::findNode(std::string_view path) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].path == path) return static_cast<int>(i);
    return -1;
}

// The first match, or -1. Mesh names come straight from the file and need not be unique.
int ModelFile::findMesh(std::string_view name) const {
    for (size_t i = 0; i < meshes.size(); ++i)
        if (meshes[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer leads into clips, so it is good only until that vector is changed or the ModelFile
// goes away.
const ModelClip* ModelFile::findClip(std::string_view name) const {
    for (const ModelClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// Counts each mesh once, however many nodes use it. A primitive without mesh data adds nothing.
size_t ModelFile::triangleCount() const {
    size_t n = 0;
    for (const ModelMesh& m : meshes)
        for (const ModelPrimitive& p : m.primitives) n += p.mesh ? p.mesh->triangleCount() : 0;
    return n;
}

// Parses a .glb already in memory; name serves only to start the error text. On success out owns
// all its data and bytes may be freed. On failure out is empty and error says why.
bool readModelFile(std::span<const uint8_t> bytes, const std::string& name, ModelFile& out, std::string& error) {
    // Reader appends and takes indices from the current sizes, so leftovers from an earlier model
    // would mix with the new one.
    out = ModelFile{};
    try {
        Reader(bytes, out).run();
        return true;
    } catch (const Failure& f) {
        error = name + ": " + f.message;
    } catch (const std::bad_alloc&) {
        error = name + ": too large to read";
    }
    // Throws away whatever was read before the failure, so the caller does not get half a model.
    out = ModelFile{};
    return false;
}

// Reads the file with a size limit and hands the bytes to readModelFile(). The local buffer lives
// until that call returns, which is as long as the reader needs it.
bool loadModelFile(const std::string& path, ModelFile& out, std::string& error) {
    std::vector<unsigned char> bytes;
    std::string why;
    if (readFileLimited(path, file_limits::kModel, bytes, why) != FileRead::Ok) {
        // `why` is "<path>: <reason>"; keep the reason after our own words.
        const std::string prefix = path + ": ";
        // The path already opens our message, so it is cut from the front of `why` to avoid naming
        // it twice. If the prefix is not there, the text is kept whole.
        if (why.rfind(prefix, 0) == 0) why.erase(0, prefix.size());
        error = path + ": cannot read the model file: " + why;
        // Unlike a failed parse, this path returns before out is reset, so out still holds what
        // the caller passed in.
        return false;
    }
    return readModelFile(std::span<const uint8_t>(bytes.data(), bytes.size()), path, out, error);
}

}  // namespace sk
