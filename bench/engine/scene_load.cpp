// Scene loading: a generated scene file of 5,000 or 20,000 objects read, validated and built.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/scene_file.h"

namespace {

// Builds a JSON scene as text, then times the engine turning it into live objects. Prop,
// Switchboard and Lever are the component types the text names, and between them they exercise
// plain fields, object references, a typed component reference and an event binding. generateScene
// assembles blocks from item() and from instances of the kLamp prefab, which has to be on disk
// before parsing starts. Each pass of BM_SceneLoad parses the text, builds the scene into one
// shared engine, and clears it off the clock.
class Prop : public sk::Behaviour {
    SK_TYPE(Prop, sk::Behaviour)
public:
    int hp = 0;
    float speed = 0;
    bool lit = false;
    std::string label;
    sk::Vec3 offset{0};
    sk::Color tint;
    sk::ObjectRef next;
    // The names given here are the keys used under "fields" in item(), kLamp and the lamp
    // overrides, so a rename has to be made in all of them.
    static void describe(sk::TypeBuilder<Prop>& t) {
        t.field("hp", &Prop::hp)
            .field("speed", &Prop::speed)
            .field("lit", &Prop::lit)
            .field("label", &Prop::label)
            .field("offset", &Prop::offset)
            .field("tint", &Prop::tint)
            .field("next", &Prop::next);
    }
};

class Switchboard : public sk::Behaviour {
    SK_TYPE(Switchboard, sk::Behaviour)
public:
    int presses = 0;
    void Press(int n) { presses += n; }
    // The binding written by item() finds this operation by the string "Press".
    static void describe(sk::TypeBuilder<Switchboard>& t) { t.op("Press", &Switchboard::Press); }
};

class Lever : public sk::Behaviour {
    SK_TYPE(Lever, sk::Behaviour)
public:
    sk::Binding onPull;
    sk::Ref<Prop> prop;
    static void describe(sk::TypeBuilder<Lever>& t) { t.field("onPull", &Lever::onPull).field("prop", &Lever::prop); }
};

// Blocks of 50 objects: a block, 7 rows, 5 items per row, of which the last
// is an instance of a 2-object lamp prefab.
constexpr int kObjectsPerBlock = 50, kRows = 7, kItems = 5;

// Gives the JSON of one plain item. References are full paths from the block down: in block 2, row
// 3, item 1 has next = "Block2/Row3/Item2", and item 3 points at Item4, the lamp instance.
std::string item(int b, int r, int i) {
    std::string path = "Block" + std::to_string(b) + "/Row" + std::to_string(r) + "/Item";
    std::string name = "Item" + std::to_string(i);
    std::string s = "{ \"name\": \"" + name + "\", \"tag\": \"Prop\", \"layer\": 3, \"transform\": { \"position\": [" +
                    std::to_string(i) + ", 0.5, " + std::to_string(r) +
                    "], \"rotation\": [0, 90, 0] }, \"components\": [ { \"type\": \"Prop\", \"fields\": { \"hp\": " +
                    std::to_string(100 + i) + ", \"speed\": 2.5, \"lit\": true, \"label\": \"" + name +
                    "\", \"offset\": [0, 1, 0], \"tint\": \"#FFCC00\", \"next\": \"" + path +
                    std::to_string((i + 1) % kItems) + "\" } }";
    // The components array is still open here, so the first item of a row can take a Lever as
    // well, tied to Item1's Prop and the block's Switchboard.
    if (i == 0)
        s += ", { \"type\": \"Lever\", \"fields\": { \"prop\": \"" + path + "1\", \"onPull\": { \"target\": \"Block" +
             std::to_string(b) + "\", \"type\": \"Switchboard\", \"op\": \"Press\", \"arg\": 1 } } }";
    return s + " ] }";
}

std::string generateScene(int blocks) {
    std::string s = "{ \"scene\": \"Generated\", \"objects\": [\n";
    int objects = 0;
    for (int b = 0; b < blocks; ++b) {
        s += b ? ",\n" : "";
        s += "{ \"name\": \"Block" + std::to_string(b) +
             "\", \"components\": [ { \"type\": \"Switchboard\" } ], \"children\": [\n";
        ++objects;
        for (int r = 0; r < kRows; ++r) {
            s += r ? ",\n" : "";
            s += "  { \"name\": \"Row" + std::to_string(r) + "\", \"transform\": { \"position\": [0, 0, " +
                 std::to_string(r * 4) + "] }, \"children\": [\n";
            ++objects;
            for (int i = 0; i < kItems - 1; ++i) {
                s += "    " + item(b, r, i) + ",\n";
                ++objects;
            }
            // The lamp closes the row, so it takes no trailing comma. Its override sets hp on the
            // Bulb child to the row number.
            s += "    { \"prefab\": \"prefabs/lamp.json\", \"name\": \"Item" + std::to_string(kItems - 1) +
                 "\", \"overrides\": [ { \"path\": \"Bulb\", \"component\": \"Prop\", \"fields\": { \"hp\": " +
                 std::to_string(r) + " } } ] } ] }";
            // An instance counts as two objects, Lamp and Bulb.
            objects += 2;
        }
        s += " ] }";
    }
    s += "\n] }\n";
    // A block is 1 + 7 * (1 + 4 + 2) = 50 objects; changing the layout without kObjectsPerBlock
    // stops the run here.
    if (objects != blocks * kObjectsPerBlock) std::abort();
    return s;
}

// Tint is an array of numbers here and a hex string in item(), so the load reads both forms.
const char* const kLamp = R"({ "object": { "name": "Lamp", "components": [ { "type": "Prop", "fields": { "next": "Bulb" } } ],
  "children": [ { "name": "Bulb", "transform": { "position": [0, 2, 0] },
                  "components": [ { "type": "Prop", "fields": { "lit": true, "tint": [1, 0.9, 0.6] } } ] } ] } })";

void BM_SceneLoad(benchmark::State& state) {
    sk::log().setStdout(false);
    sk::registerType<Prop>();
    sk::registerType<Switchboard>();
    sk::registerType<Lever>();
    // The process id keeps runs going at the same time out of each other's folder.
    std::string dir = (std::filesystem::temp_directory_path() / ("sk-bench-scene-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir + "/prefabs");
    // The temporary stream closes at the end of this statement, so the prefab is fully written
    // before the first parse.
    std::ofstream(dir + "/prefabs/lamp.json") << kLamp;
    const int objects = static_cast<int>(state.range(0));
    const std::string text = generateScene(objects / kObjectsPerBlock);

    sk::Engine engine;
    double readMs = 0, buildMs = 0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        std::vector<sk::SceneError> errors;
        auto t0 = Clock::now();
        sk::SceneDocumentPtr doc = sk::parseSceneDocument(text, "generated.json", dir, errors);
        auto t1 = Clock::now();
        if (!doc || !sk::buildScene(engine, *doc, errors)) {
            state.SkipWithError(errors.empty() ? "no document" : errors[0].text().c_str());
            break;
        }
        benchmark::DoNotOptimize(engine.roots().data());
        // Freed before t2, so build_ms includes releasing the document.
        doc.reset();
        auto t2 = Clock::now();
        readMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        buildMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        state.PauseTiming();
        // Without this, objects would pile up in the shared engine from pass to pass.
        engine.clearScene();
        state.ResumeTiming();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["read_ms"] = n > 0 ? readMs / n : 0;
    state.counters["build_ms"] = n > 0 ? buildMs / n : 0;
    state.counters["objects"] = objects;
    state.counters["json_bytes"] = static_cast<double>(text.size());
    // Reached after a failed load too, since the loop is left by break.
    std::filesystem::remove_all(dir);
}
// Sizes should be multiples of 50: 5000 gives 100 blocks, but 5020 would also give 100 while the
// objects counter said 5020.
BENCHMARK(BM_SceneLoad)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
