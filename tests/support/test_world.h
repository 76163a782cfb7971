// A test world: an engine with an in-memory store (or one in a fresh temporary
// directory), the log captured, and helpers to step seconds.
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"

namespace sktest {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct TestWorldOptions {
    bool persistentStore = false;  // a save file in the temporary directory
    bool echoLog = false;          // also print the log to stdout
    uint32_t seed = 1;
    std::string contentDir;  // empty: the game's content directory
};

// A fixed box-shaped trigger volume of `size` centred at `pos`, a root object.
sk::SceneObject& triggerBox(sk::Engine& engine, const std::string& name, sk::Vec3 pos, sk::Vec3 size);

class TestWorld {
public:
    explicit TestWorld(TestWorldOptions options = {});
    ~TestWorld();

    sk::Engine& engine() { return *engine_; }
    TempDir& dir() { return dir_; }
    // Runs frames of 1/60 s.
    void frames(int n) { engine_->runFrames(n); }
    void seconds(float s) { engine_->runSeconds(s); }
    bool logged(const std::string& needle) const { return sk::log().contains(needle); }
    size_t loggedCount(const std::string& needle) const { return sk::log().count(needle); }
    std::string logText() const;

private:
    TempDir dir_;
    std::unique_ptr<sk::Engine> engine_;
};

}  // namespace sktest
