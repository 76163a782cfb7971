/*
 * Sets up and tears down what an engine test needs: a captured log, a temporary directory and an
 * engine configured from the options.
 */
#include "test_world.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/physics/collider.h"

namespace sktest {

sk::SceneObject& triggerBox(sk::Engine& engine, const std::string& name, sk::Vec3 pos, sk::Vec3 size) {
    sk::SceneObject& o = engine.createObject(name);
    o.transform().setPosition(pos);
    auto& c = o.add<sk::BoxCollider>();
    c.setSize(size);
    c.setTrigger(true);
    return o;
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/skarrowdelve-test-XXXXXX";
    // mkdtemp writes the unique name over the X's in place, hence the writable string.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary directory");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// The log is captured and emptied before the engine exists, so its start-up lines are kept and an
// earlier test's are not.
TestWorld::TestWorld(TestWorldOptions options) {
    sk::log().setCapture(true);
    sk::log().clearCapture();
    sk::log().setStdout(options.echoLog);
    sk::EngineConfig config;
    if (options.persistentStore) config.savePath = dir_.file("save.json");
    config.seed = options.seed;
    config.contentDir = options.contentDir;
    engine_ = std::make_unique<sk::Engine>(config);
}

// The engine goes first, while the directory of its save file still exists.
TestWorld::~TestWorld() { engine_.reset(); }

std::string TestWorld::logText() const {
    std::string out;
    for (auto& l : sk::log().captured()) out += l + "\n";
    return out;
}

}  // namespace sktest
