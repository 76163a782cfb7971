// The engine: services, construction and teardown, error reports.
#include "engine/engine.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "engine/ui/ui_layer.h"
#include "core/engine_internal.h"

namespace sk {

// Creates the engine's services, takes them down again and turns exceptions from components into
// log lines. Teardown runs in a fixed order: listeners are told first, then the scene, remaining
// sequences and objects go, and the services they may use follow.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      input_(std::make_unique<Input>()),
      platform_(std::make_unique<Platform>(config_.recordUrls)),
      random_(std::make_unique<Random>(config_.seed)),
      store_(std::make_unique<SaveStore>(config_.savePath)),
      scenes_(std::make_unique<SceneManager>(*this)),
      ui_(std::make_unique<UiLayer>(*this)),
      dispatch_(std::make_unique<Dispatch>()) {
    // The fallback is set after the members are built, so a service constructor that is given
    // *this would still see an empty contentDir.
    if (config_.contentDir.empty()) config_.contentDir = SK_DEFAULT_CONTENT_DIR;
    // These are starting capacities, not limits; a vector that outgrows its room allocates again.
    calls_.reserve(64);
    sequences_.reserve(64);
    uiEvents_.reserve(32);
    uiEventsRunning_.reserve(32);
    handlers_.reserve(16);
    handlersRunning_.reserve(16);
}

Engine::~Engine() {
    // Runs backwards and checks the index again, because engineDestroyed() may call
    // removeFrameListener() and shorten the list.
    for (size_t i = frameListeners_.size(); i-- > 0;)
        if (i < frameListeners_.size()) frameListeners_[i]->engineDestroyed();
    frameListeners_.clear();
    clearScene();
    for (auto& d : detached_) d->markDestroyed();
    compactSchedules();
    // Remaining sequence frames are destroyed before roots_ and detached_ are cleared, so the
    // locals in them end before those objects are released.
    for (auto& s : sequences_)
        if (s.h) s.h.destroy();
    sequences_.clear();
    roots_.clear();
    detached_.clear();
    physics_.reset();
    scenes_.reset();
    ui_.reset();
    if (store_) store_->flushAndWait();
    // A run's last repeated error gets its count.
    log().flush();
}

void Engine::setTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }

void Engine::addFrameListener(FrameListener* l) { frameListeners_.push_back(l); }
void Engine::removeFrameListener(FrameListener* l) {
    // Removes every entry equal to l; a listener that was never added changes nothing.
    frameListeners_.erase(std::remove(frameListeners_.begin(), frameListeners_.end(), l), frameListeners_.end());
}

// ---- errors -----------------------------------------------------------------------

void Engine::reportError(const Component& c, const char* what, const std::exception& e) {
    const char* kind = dynamic_cast<const MissingReference*>(&e) ? "MissingReference" : "error";
    log().printError(kind, " in ", c.type().name, ".", what, " on '",
                     c.hasObject() ? std::string_view(c.object().name()) : std::string_view("?"), "': ", e.what());
}

// object_ is followed without a null check, so a behaviour that is live and started must have an
// object.
bool Engine::receivesEvents(const Behaviour& b) const {
    return b.live_ && b.started_ && !b.destroyed_ && b.object_->activeInHierarchy_;
}

}  // namespace sk
