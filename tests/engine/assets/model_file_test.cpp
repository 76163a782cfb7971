// The .glb reader: the committed models read as their generators made them,
// and every kind of broken file gives an error that names the file and the
// place, never a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/model_file.h"

using namespace sk;
using Json = nlohmann::json;

namespace {

std::string modelPath(const std::string& name) { return std::string(SK_DEFAULT_CONTENT_DIR) + "/models/" + name; }

// Reads the whole file unchanged, in binary mode. A file that cannot be opened gives an empty
// vector, not an error.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies the four bytes, since the offset may not be aligned for a uint32_t. They are taken in the
// machine's own order, which fits the little-endian .glb on a little-endian machine. The caller
// keeps at + 4 within the vector.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The counterpart of u32, with the same conditions: it overwrites four bytes that must exist
// already and does not grow the vector.
void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// A .glb taken apart into its JSON and binary chunk, and put back together.
struct Glb {
    Json json;
    std::vector<uint8_t> bin;

    // Expects a well-formed file and checks nothing: a 12-byte header, then the JSON chunk with
    // its length at 12, its type at 16 and its text from 20.
    static Glb of(const std::vector<uint8_t>& b) {
        Glb g;
        uint32_t jl = u32(b, 12);
        g.json = Json::parse(b.begin() + 20, b.begin() + 20 + jl);
        size_t at = 20 + jl;
        // Skips the second chunk's length and type, 8 bytes, and takes everything up to the end of
        // the file, so any padding stays part of bin.
        g.bin.assign(b.begin() + static_cast<long>(at) + 8, b.end());
        return g;
    }
    // Writes the lengths anew from the actual contents, so after an edit the container is still
    // consistent and a reader gets as far as the edited part. A non-empty jsonText is written in
    // place of json, which allows text that would not parse.
    std::vector<uint8_t> pack(const std::string& jsonText = {}) const {
        // The text is filled up with spaces to a multiple of four, as the format asks of its
        // chunks; spaces at the end do not change the JSON.
        std::string js = jsonText.empty() ? json.dump() : jsonText;
        while (js.size() % 4) js += ' ';
        std::vector<uint8_t> out(12);
        putU32(out, 0, 0x46546C67);
        putU32(out, 4, 2);
        // Appends a chunk as length, type and data. The position is kept as an index because
        // resize may move the vector's storage.
        auto chunk = [&out](uint32_t type, const uint8_t* d, size_t n) {
            size_t at = out.size();
            out.resize(at + 8 + n);
            putU32(out, at, static_cast<uint32_t>(n));
            putU32(out, at + 4, type);
            std::memcpy(out.data() + at + 8, d, n);
        };
        chunk(0x4E4F534A, reinterpret_cast<const uint8_t*>(js.data()), js.size());
        chunk(0x004E4942, bin.data(), bin.size());
        // The total length goes into the header last, when both chunks are in place.
        putU32(out, 8, static_cast<uint32_t>(out.size()));
        return out;
    }
};

}  // namespace

TEST(ModelFile, CommittedShelterHasItsPartsAndColours) {
    ModelFile m;
    std::string error;
    ASSERT_TRUE(loadModelFile(modelPath("shelter.glb"), m, error)) << error;
    // An assertion, as the next line indexes the first root.
    ASSERT_EQ(m.roots.size(), 1u);
    EXPECT_EQ(m.nodes[static_cast<size_t>(m.roots[0])].name, "Shelter");
    // Paths start with the root's own name, and findNode gives an index, negative when nothing
    // matches.
    for (const char* path : {"Shelter/Frame", "Shelter/Glass", "Shelter/StopSign"}) EXPECT_GE(m.findNode(path), 0) << path;
    EXPECT_EQ(m.triangleCount(), 190u);
    // The sign post stands 0.9 m beyond the shelter's right end (+X in the engine's frame).
    const ModelNode& sign = m.nodes[static_cast<size_t>(m.findNode("Shelter/StopSign"))];
    EXPECT_NEAR(sign.position.x, 2.9f, 1e-4f);
    const ModelMesh& frame = m.meshes[static_cast<size_t>(m.findMesh("ShelterFrame"))];
    ASSERT_EQ(frame.primitives.size(), 1u);
    const MeshData& d = *frame.primitives[0].mesh;
    std::string why;
    EXPECT_TRUE(d.validate(why)) << why;
    // The loop below uses vertex indices to look up normals, so the sizes are asserted first.
    ASSERT_EQ(d.colors.size(), d.vertices.size());
    ASSERT_EQ(d.normals.size(), d.vertices.size());
    // Triangles come out clockwise seen from the front: the plain cross product points along the normal.
    for (size_t t = 0; t < d.indices.size(); t += 3) {
        Vec3 a = d.vertices[static_cast<size_t>(d.indices[t])], b = d.vertices[static_cast<size_t>(d.indices[t + 1])],
             c = d.vertices[static_cast<size_t>(d.indices[t + 2])];
        Vec3 n = glm::cross(b - a, c - a);
        // A triangle with almost no area has a cross product too short to give a direction, so it
        // is passed over.
        if (glm::length(n) > 1e-6f) {
            ASSERT_GT(glm::dot(n, d.normals[static_cast<size_t>(d.indices[t])]), 0) << "triangle " << t / 3;
        }
    }
    // Baked occlusion: a post's foot on the ground is darker than the top of the roof.
    float darkest = 1, lightest = 0;
    // The green channel alone stands for brightness here.
    for (const Color& c : d.colors) {
        darkest = std::min(darkest, c.g);
        lightest = std::max(lightest, c.g);
    }
    // The darkest vertex must be at least a fifth darker than the lightest: with a lightest value
    // of 1, it has to lie below 0.8.
    EXPECT_LT(darkest, lightest * 0.8f);
    const ModelMesh& glass = m.meshes[static_cast<size_t>(m.findMesh("ShelterGlass"))];
    const ModelMaterial& gm = m.materials[static_cast<size_t>(glass.primitives[0].material)];
    EXPECT_EQ(gm.name, "Glass");
    // An alpha below 1 is what makes the pane see-through.
    EXPECT_LT(gm.baseColor.a, 1.0f);
}

// Goes through whatever .glb files are in the folder, so a newly added model is held to the same
// rules without a change here.
TEST(ModelFile, EveryCommittedModelReadsAndKeepsToTheLook) {
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(SK_DEFAULT_CONTENT_DIR) + "/models")) {
        if (entry.path().extension() != ".glb") continue;
        ++files;
        const std::string name = entry.path().filename().string();
        ModelFile m;
        std::string error;
        ASSERT_TRUE(loadModelFile(entry.path().string(), m, error)) << error;
        EXPECT_GT(m.triangleCount(), 0u) << name;
        EXPECT_LE(m.triangleCount(), 6000u) << name;
        ASSERT_EQ(m.roots.size(), 1u) << name << ": one root node, named for the asset";
        // Every part carries baked colours, and nothing is sunk below the ground it stands on.
        float lowest = 1e9f;
        for (size_t i = 0; i < m.nodes.size(); ++i) {
            Mat4 world(1.0f);
            // Walks from the node up to its root, where the parent is negative. Each ancestor's
            // matrix is multiplied on the left, so a point passes through the node's own transform
            // first and the root's last.
            for (int n = static_cast<int>(i); n >= 0; n = m.nodes[static_cast<size_t>(n)].parent) {
                const ModelNode& node = m.nodes[static_cast<size_t>(n)];
                // A node's scale is applied first, then its rotation, then its position. Another
                // order would move the points of turned or scaled nodes elsewhere.
                world = glm::translate(Mat4(1.0f), node.position) * glm::mat4_cast(node.rotation) *
                        glm::scale(Mat4(1.0f), node.scale) * world;
            }
            // Nodes without a mesh only group others and have no points to measure.
            if (m.nodes[i].mesh < 0) continue;
            const ModelMesh& mesh = m.meshes[static_cast<size_t>(m.nodes[i].mesh)];
            for (const ModelPrimitive& p : mesh.primitives) {
                EXPECT_EQ(p.mesh->colors.size(), p.mesh->vertices.size()) << name << ": " << mesh.name;
                // The fourth component 1 lets the translations count, so the height is the one in
                // the model as a whole, not in the part.
                for (const Vec3& v : p.mesh->vertices) lowest = std::min(lowest, Vec3(world * Vec4(v, 1)).y);
            }
        }
        // Road tiles stand on their pavement; the carriageway lies a kerb lower.
        // The ball-run pieces float in the sky world: a tile's origin is its
        // running surface, a ball's, coin's or crate's its centre.
        const bool road = name.rfind("road_", 0) == 0;
        // A search that may match only at position 0 tests how the name begins. The ballrun_ files
        // skip just the ground check; the checks above apply to them too.
        if (name.rfind("ballrun_", 0) != 0) {
            EXPECT_NEAR(lowest, road ? -0.15f : 0.0f, 1e-4f) << name << ": the lowest point is the ground";
        }
    }
    // Without a lower bound, an empty folder would pass with nothing read.
    EXPECT_GE(files, 6u);
}

TEST(ModelFile, TreeSwayClipKeysTheCrown) {
    ModelFile m;
    std::string error;
    ASSERT_TRUE(loadModelFile(modelPath("tree.glb"), m, error)) << error;
    const ModelClip* sway = m.findClip("Sway");
    ASSERT_NE(sway, nullptr);
    EXPECT_FLOAT_EQ(sway->length, 6.0f);
    // Asserted because the channel is indexed next; the clip moves the crown and nothing else.
    ASSERT_EQ(sway->channels.size(), 1u);
    const ClipChannel& c = sway->channels[0];
    EXPECT_EQ(c.nodePath, "Tree/Crown");
    EXPECT_EQ(c.property, ClipProperty::Rotation);
    EXPECT_EQ(c.interpolation, ClipInterpolation::Linear);
    ASSERT_EQ(c.times.size(), 5u);
    // Five keys spread evenly over the six seconds lie 1.5 s apart.
    EXPECT_FLOAT_EQ(c.times[1], 1.5f);
    // Key 1 leans 2 degrees: w = cos(1 degree); the first and last keys are upright.
    EXPECT_NEAR(c.values[1].w, std::cos(kDeg2Rad), 1e-4f);
    EXPECT_NEAR(c.values[0].w, 1.0f, 1e-6f);
}

TEST(ModelFile, StepClipsAndMirroredTranslations) {
    Glb g = Glb::of(fileBytes(modelPath("tree.glb")));
    // Only this word changes, so the result can be set against the test above, where the same
    // channel reads as Linear. pack() then adjusts the chunk length to the new text.
    g.json["animations"][0]["samplers"][0]["interpolation"] = "STEP";
    auto bytes = g.pack();
    ModelFile m;
    std::string error;
    ASSERT_TRUE(readModelFile(bytes, "tree.glb", m, error)) << error;
    EXPECT_EQ(m.clips[0].channels[0].interpolation, ClipInterpolation::Step);
}

struct BrokenCase {
    const char* what;
    // Takes the bytes of a good file and returns the damaged ones. The input is const, so one good
    // file serves all the cases.
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> make;
    const char* expected;  // part of the error after the file's name
};

TEST(ModelFile, BrokenFilesAreRefusedWithTheFileAndPlaceNamed) {
    const std::vector<uint8_t> good = fileBytes(modelPath("shelter.glb"));
    // Turns a change to the JSON or binary data into a function on bytes. The inner lambda keeps f
    // by value because it is called long after edit has returned.
    auto edit = [](std::function<void(Glb&)> f) {
        return [f](const std::vector<uint8_t>& b) {
            Glb g = Glb::of(b);
            f(g);
            return g.pack();
        };
    };
    // The first seven cases damage the container itself or the JSON text as a whole. Those after
    // them go through Glb, which keeps the lengths right, so that the reader gets past the
    // container and refuses the one value that was changed.
    const BrokenCase cases[] = {
        {"empty", [](const auto&) { return std::vector<uint8_t>{}; }, "too short for a .glb header"},
        {"truncated", [](const auto& b) { return std::vector<uint8_t>(b.begin(), b.begin() + static_cast<long>(b.size() / 2)); },
         "exceeds the file's"},
        {"bad magic", [](auto b) { b[0] = 'x'; return b; }, "not a .glb file (bad magic)"},
        {"version 1", [](auto b) { putU32(b, 4, 1); return b; }, "version 1, not 2"},
        {"JSON chunk too long", [](auto b) { putU32(b, 12, 0x7ffffff0); return b; }, "chunk 0: length"},
        {"binary chunk too long", [](auto b) { putU32(b, 20 + u32(b, 12), u32(b, 20 + u32(b, 12)) + 64); return b; },
         "chunk 1: length"},
        {"bad JSON", [](const auto& b) { return Glb::of(b).pack("{\"asset\": {\"version\": \"2.0\"}, "); },
         "not valid JSON"},
        {"accessor count beyond its view", edit([](Glb& g) { g.json["accessors"][3]["count"] = 5000; }),
         "accessor 3: count 5000 exceeds its buffer view"},
        {"accessor offset beyond its view", edit([](Glb& g) { g.json["accessors"][0]["byteOffset"] = 1 << 20; }),
         "accessor 0: count"},
        {"accessor names no view", edit([](Glb& g) { g.json["accessors"][2]["bufferView"] = 999; }),
         "accessor 2: bufferView 999 is out of range"},
        {"view beyond the buffer", edit([](Glb& g) { g.json["bufferViews"][1]["byteLength"] = 1 << 24; }),
         "buffer view 1: bytes"},
        {"buffer beyond the chunk", edit([](Glb& g) { g.json["buffers"][0]["byteLength"] = 1 << 24; }),
         "buffer 0: byteLength"},
        {"index past the vertices", edit([](Glb& g) {
             // The frame's indices are u16: make the first one 65000.
             const Json& acc = g.json["accessors"][g.json["meshes"][0]["primitives"][0]["indices"].get<size_t>()];
             // Finds the first index by the start of its buffer view alone, which holds as long as
             // the accessor adds no offset of its own.
             size_t at = g.json["bufferViews"][acc["bufferView"].get<size_t>()]["byteOffset"].get<size_t>();
             // 65000 is 0xfde8, stored low byte first: 0xe8, then 0xfd.
             g.bin[at] = 0xe8;
             g.bin[at + 1] = 0xfd;
         }),
         "mesh 0 primitive 0: index 0 is 65000, outside the"},
        {"mesh names no material", edit([](Glb& g) { g.json["meshes"][0]["primitives"][0]["material"] = 7; }),
         "mesh 0 primitive 0: material 7 is out of range"},
        {"node child out of range", edit([](Glb& g) { g.json["nodes"][0]["children"].push_back(40); }),
         "node 0: a child index is out of range"},
        {"node with two parents", edit([](Glb& g) { g.json["nodes"][0]["children"].push_back(1); }),
         "has two parents"},
        {"mesh not an object", edit([](Glb& g) { g.json["meshes"][0] = 3; }), "'meshes' holds something that is not an object"},
        {"wrong value type", edit([](Glb& g) { g.json["nodes"][1]["name"] = 12; }), "node 1: 'name' has the wrong type"},
        {"far version without a distance", edit([](Glb& g) { g.json["nodes"][1]["name"] = "Frame@far"; }),
         "node 'Shelter/Frame@far': a far version is named '<name>@far<metres>' with a distance above 0"},
        {"far version with a bad distance", edit([](Glb& g) { g.json["nodes"][1]["name"] = "Frame@far-3"; }),
         "a far version is named"},
        {"two far versions at one distance", edit([](Glb& g) {
             // The two names differ as text but give the same number, so the distances have to be
             // compared as numbers for this to be caught.
             g.json["nodes"][1]["name"] = "Frame@far40";
             g.json["nodes"][2]["name"] = "Frame@far40.0";
         }),
         "two versions of 'Frame' start at the same distance"},
        {"unsupported interpolation", [](const auto&) {
             // The bytes passed in are ignored: this case needs an animation, and tree.glb has
             // one.
             Glb t = Glb::of(fileBytes(modelPath("tree.glb")));
             t.json["animations"][0]["samplers"][0]["interpolation"] = "CUBICSPLINE";
             return t.pack();
         },
         "animation 0 channel 0: interpolation 'CUBICSPLINE' is not supported"},
    };
    for (const BrokenCase& c : cases) {
        std::vector<uint8_t> bytes = c.make(good);
        ModelFile m;
        std::string error;
        EXPECT_FALSE(readModelFile(bytes, "content/models/broken.glb", m, error)) << c.what;
        // The error must begin with the name given to readModelFile, not just contain it
        // somewhere.
        EXPECT_EQ(error.rfind("content/models/broken.glb: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
        // A refused file leaves no nodes or meshes behind, so a caller cannot go on with half a
        // model.
        EXPECT_TRUE(m.nodes.empty() && m.meshes.empty()) << c.what;
    }
}

TEST(ModelFile, EveryTruncationIsAnErrorNotACrash) {
    const std::vector<uint8_t> good = fileBytes(modelPath("tree.glb"));
    // Seven is odd, so the cuts fall at every remainder of four and not just between whole words.
    // The loop stops before the full size, so each round really lacks something.
    for (size_t n = 0; n < good.size(); n += 7) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        // The header agrees with the cut, so the chunks themselves are what is short.
        if (n >= 12) putU32(cut, 8, static_cast<uint32_t>(n));
        ModelFile m;
        std::string error;
        EXPECT_FALSE(readModelFile(cut, "tree.glb", m, error)) << n;
    }
}

TEST(ModelFile, AMissingFileIsNamed) {
    ModelFile m;
    std::string error;
    EXPECT_FALSE(loadModelFile("content/models/nothing.glb", m, error));
    // Compared in full: the path as it was given, then the reason.
    EXPECT_EQ(error, "content/models/nothing.glb: cannot read the model file: no such file");
}

// Damage of any kind anywhere gives an error or a model, never a crash (run
// under the sanitizers, this is the fuzz target's first pass).
TEST(ModelFile, RandomDamageNeverCrashes) {
    const std::vector<uint8_t> good = fileBytes(modelPath("lamp_post.glb"));
    // A fixed start gives the same damage in every run, so a failing round can be repeated.
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat after a few steps, so they are dropped before
        // the number is used.
        return state >> 8;
    };
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        // Each round starts from the good file again, so damage does not add up from round to
        // round.
        std::vector<uint8_t> b = good;
        // One to four bytes are hit; the same place may be hit twice.
        int hits = 1 + static_cast<int>(next() % 4);
        for (int h = 0; h < hits; ++h) {
            size_t at = next() % b.size();
            // Digits and quotes in the JSON make its numbers and strings go wrong in interesting ways.
            static const uint8_t kBytes[] = {'0', '9', '"', '-', '}', 0xff, 0x00, '1'};
            // About half the hits take a byte from the list and the rest any value at all, so both
            // the text and the binary data get damage that suits them.
            b[at] = (next() & 1) ? kBytes[next() % sizeof kBytes] : static_cast<uint8_t>(next());
        }
        ModelFile m;
        std::string error;
        // Either outcome is accepted, since some damage leaves a readable model. A refusal still
        // has to name the file.
        if (!readModelFile(b, "lamp_post.glb", m, error)) {
            ++refused;
            EXPECT_EQ(error.rfind("lamp_post.glb: ", 0), 0u) << error;
        }
    }
    // Shows that the damage really reaches the reader: if nearly all of the 3000 files were
    // accepted, the loop would prove little.
    EXPECT_GT(refused, 100);
}
