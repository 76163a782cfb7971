// The build list and scene switches.
#include "engine/scene_manager.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/file_read.h"
#include "engine/json_read.h"
#include "engine/save_store.h"

namespace sk {

// Holds the list of scenes, built by code or read from files, and switches between them. load only
// records a request and loadAsync reads a file on a thread; processPending carries both out, while
// switchTo builds at once. All three end in buildEntry, which tears the old scene down only
// through its switchOver step. The reader thread touches nothing but its AsyncLoad, and read_
// tells the owner that the result is ready.
SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

// Every error of the file, then the one line that says the old scene goes on.
static void reportNotLoaded(const std::string& scene, const std::vector<SceneError>& errors) {
    for (auto& err : errors) log().error(err.text());
    log().printError("scene '", scene, "' was not loaded; the current scene goes on");
}

SceneManager::~SceneManager() {
    // The reader writes through a raw pointer into the AsyncLoad, and destroying a std::thread
    // that is still joinable ends the program.
    if (async_ && async_->thread_.joinable()) async_->thread_.join();
}

bool SceneManager::loadBuildList(const std::string& path) {
    std::string text, error;
    if (readFileLimited(path, file_limits::kBuildList, text, error) != FileRead::Ok) {
        log().printError(error, "; cannot open the build list");
        return false;
    }
    nlohmann::json j;
    if (!parseJsonStrict(text, j, error)) {
        log().printError(path, ": ", error, "; the build list is not valid JSON");
        return false;
    }
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        log().printError(path, ": the build list must be {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}");
        return false;
    }
    // Entries are gathered in a local list first, so one bad entry leaves entries_ as it was.
    std::vector<Entry> entries;
    int i = 0;
    for (auto& e : j["scenes"]) {
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
            !e["file"].is_string()) {
            log().printError(path, ": scenes[", i, "] needs a string \"name\" and a string \"file\"");
            return false;
        }
        entries.push_back(Entry{e["name"].get<std::string>(), e["file"].get<std::string>(), nullptr});
        ++i;
    }
    // Appending keeps the build positions of scenes added earlier.
    for (auto& e : entries) entries_.push_back(std::move(e));
    return true;
}

void SceneManager::addCodeScene(std::string name, std::function<void(Engine&)> build) {
    entries_.push_back(Entry{std::move(name), {}, std::move(build)});
}

void SceneManager::addFileScene(std::string name, std::string file) {
    entries_.push_back(Entry{std::move(name), std::move(file), nullptr});
}

int SceneManager::indexOf(std::string_view name) const {
    // With duplicate names the first entry is found; the later ones can be reached by position
    // only.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string& SceneManager::nameAt(int index) const {
    static const std::string none;
    return index >= 0 && index < sceneCount() ? entries_[static_cast<size_t>(index)].name : none;
}

void SceneManager::load(std::string_view name) {
    int i = indexOf(name);
    if (i < 0) {
        log().printError("cannot load scene '", name, "': it is not in the build list");
        return;
    }
    // A second request before processPending runs replaces this one.
    pending_ = i;
}

void SceneManager::load(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        log().printError("cannot load scene at build position ", buildIndex, ": the build list has ", sceneCount(),
                         " scenes");
        return;
    }
    pending_ = buildIndex;
}

std::shared_ptr<AsyncLoad> SceneManager::loadAsync(std::string_view name) {
    int i = indexOf(name);
    if (i < 0) {
        log().printError("cannot load scene '", name, "': it is not in the build list");
        return nullptr;
    }
    return loadAsync(i);
}

std::shared_ptr<AsyncLoad> SceneManager::loadAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        log().printError("cannot load scene at build position ", buildIndex, ": the build list has ", sceneCount(),
                         " scenes");
        return nullptr;
    }
    // Waits for an earlier read to end, because replacing async_ below may free the object its
    // thread writes to.
    if (async_ && async_->thread_.joinable()) async_->thread_.join();
    auto op = std::make_shared<AsyncLoad>();
    op->buildIndex_ = buildIndex;
    const Entry& e = entries_[static_cast<size_t>(buildIndex)];
    // A scene built by code has nothing to read, so it counts as read at once. Progress stops at
    // 0.9 until the scene is built.
    if (e.file.empty()) {
        op->progress_ = 0.9f;
        op->read_ = true;
    } else {
        std::string path = engine_.config().contentDir + "/" + e.file;
        std::string content = engine_.config().contentDir;
        AsyncLoad* raw = op.get();
        // The strings are captured by copy because the thread outlives this call. read_ is set
        // last: processPending looks at doc_ and errors_ only after seeing it.
        op->thread_ = std::thread([raw, path, content] {
            raw->doc_ = readSceneDocument(path, content, raw->errors_);
            raw->progress_ = 0.9f;
            raw->read_ = true;
        });
    }
    async_ = op;
    return op;
}

void SceneManager::processPending() {
    if (async_ && async_->read_.load() && !async_->done_.load()) {
        if (async_->thread_.joinable()) async_->thread_.join();
        // A missing document is a failure only for an entry with a file. Failed reads end here
        // even while allowActivation is off.
        if (!async_->errors_.empty() || (!async_->doc_ && !entries_[async_->buildIndex_].file.empty())) {
            reportNotLoaded(entries_[async_->buildIndex_].name, async_->errors_);
            async_->failed_ = true;
            async_->done_ = true;
            async_.reset();
        } else if (async_->allowActivation) {
            auto op = async_;
            // Cleared before the build, so a loadAsync made while the scene builds is not wiped
            // out afterwards; op keeps the finished load alive.
            async_.reset();
            pending_ = -1;  // the asynchronous switch wins over an older request
            if (buildEntry(op->buildIndex_, op->doc_.get())) {
                op->progress_ = 1.0f;
            } else {
                op->failed_ = true;
            }
            op->done_ = true;
            return;
        }
    }
    // Also reached while a finished read waits for allowActivation, so a plain load can switch
    // scenes in the meantime.
    if (pending_ >= 0) {
        int i = pending_;
        // Cleared first, so a load made during the build stays pending for the next call.
        pending_ = -1;
        buildEntry(i, nullptr);
    }
}

bool SceneManager::switchTo(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        log().printError("cannot load scene at build position ", buildIndex, ": the build list has ", sceneCount(),
                         " scenes");
        return false;
    }
    // pending_ is left alone, so a request recorded earlier by load still takes effect at the next
    // processPending.
    return buildEntry(buildIndex, nullptr);
}

void SceneManager::teardown() {
    if (engine_.physics()) engine_.physics()->clear();
    engine_.clearScene();
}

bool SceneManager::buildEntry(int index, const SceneDocument* preRead) {
    const Entry& e = entries_[static_cast<size_t>(index)];
    SceneDocumentPtr doc;
    std::vector<SceneError> errors;
    // Without a document read in advance, the file is read here on the calling thread; doc keeps
    // it alive until the function returns.
    if (!e.file.empty() && !preRead) {
        doc = readSceneDocument(engine_.config().contentDir + "/" + e.file, engine_.config().contentDir, errors);
        if (!doc) {
            reportNotLoaded(e.name, errors);
            return false;
        }
        preRead = doc.get();
    }
    // Handed to buildScene as a callback rather than run here, so that a rejected document does
    // not cost the running scene. The store is flushed while the old scene still exists.
    auto switchOver = [&] {
        engine_.store().flush();
        teardown();
        activeName_ = e.name;
        activeIndex_ = index;
        ++loadCount_;
    };
    if (preRead) {
        // Validation comes first: a broken file leaves the current scene running.
        if (!buildScene(engine_, *preRead, errors, switchOver)) {
            reportNotLoaded(e.name, errors);
            return false;
        }
    } else {
        switchOver();
        PhaseScope scope(engine_);
        if (e.build) e.build(engine_);
    }
    return true;
}

}  // namespace sk
