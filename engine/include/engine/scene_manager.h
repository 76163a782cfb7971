// Scenes: a build list of names (and the files that hold them), loaded by name or
// by build position. A load takes effect between frames, after the handler that
// asked has returned; an unknown name or position logs an error and the current
// scene keeps running. Asynchronous loads read and parse the file on a loader
// thread, report progress from 0 to 1, hold at exactly 0.9 while their
// activation gate is closed, and switch when it opens.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/scene_file.h"

namespace sk {

class Engine;

class AsyncLoad {
public:
    // 0 to 1; exactly 0.9 while ready and held by the gate; 1 once switched.
    float progress() const { return progress_.load(); }
    bool isDone() const { return done_.load(); }
    bool failed() const { return failed_.load(); }
    // The gate: while false the loaded scene waits at 0.9.
    bool allowActivation = true;

private:
    friend class SceneManager;
    std::atomic<float> progress_{0};
    std::atomic<bool> done_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> read_{false};  // the loader thread finished reading
    int buildIndex_ = -1;
    SceneDocumentPtr doc_;
    std::vector<SceneError> errors_;
    std::thread thread_;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // Reads the build list: {"scenes": [{"name": "MainMenu 1", "file": "scenes/main_menu_1.json"}, ...]}
    // (file relative to the content directory). Returns false and logs on error.
    bool loadBuildList(const std::string& path);
    // Adds a scene made in code (tests); it takes the next build position.
    void addCodeScene(std::string name, std::function<void(Engine&)> build);
    // Adds a scene held in a file, at the next build position.
    void addFileScene(std::string name, std::string file);

    int sceneCount() const { return static_cast<int>(entries_.size()); }
    int indexOf(std::string_view name) const;  // -1 if absent
    const std::string& nameAt(int index) const;

    // Requests a switch between frames.
    void load(std::string_view name);
    void load(int buildIndex);
    // Starts an asynchronous load; null (with an error logged) for an unknown scene.
    std::shared_ptr<AsyncLoad> loadAsync(std::string_view name);
    std::shared_ptr<AsyncLoad> loadAsync(int buildIndex);

    const std::string& activeName() const { return activeName_; }
    int activeIndex() const { return activeIndex_; }
    uint64_t loadCount() const { return loadCount_; }  // scenes switched to so far

    // Engine side: performs a pending switch (phase 1 of the frame).
    void processPending();
    // Switches now (start-up, tests). Returns false if the scene could not be built.
    bool switchTo(int buildIndex);

private:
    struct Entry {
        std::string name;
        std::string file;  // empty for code scenes
        std::function<void(Engine&)> build;
    };
    bool buildEntry(int index, const SceneDocument* preRead);
    void teardown();

    Engine& engine_;
    std::vector<Entry> entries_;
    int pending_ = -1;
    std::shared_ptr<AsyncLoad> async_;
    std::string activeName_;
    int activeIndex_ = -1;
    uint64_t loadCount_ = 0;
};

}  // namespace sk
