// Audio backend: SDL's audio device pulling from the mixer.
#include "engine/window/sdl_audio.h"

#include <SDL.h>

#include <dirent.h>

#include <array>
#include <unordered_map>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/widgets.h"
#include "engine/window/audio_mixer.h"

namespace sk {

namespace {
constexpr int kRate = 48000;
// Packs index and generation into one key: index 2 with generation 5 gives 0x0000000200000005. The
// cast comes first because a 32-bit value cannot be shifted by 32. update() reads key 0 as
// "nothing finished".
uint64_t ownerKey(const AudioSource& s) {
    return static_cast<uint64_t>(s.handleIndex()) << 32 | s.handleGeneration();
}
}  // namespace

struct SdlAudio::Impl {
    SDL_AudioDeviceID device = 0;
    bool started = false;
    std::string driver;
    AudioMixer mixer{kRate};
    std::string soundsDir;
    Engine* engine = nullptr;
    // Null entries remember clips that could not be loaded, so each is
    // reported once.
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips;
    // Links a source to the mixer voice that plays it. A voice of 0 marks the entry as free, and
    // find() skips such entries whatever their owner says.
    struct Playing {
        Ref<AudioSource> source;
        uint64_t owner = 0;
        AudioMixer::VoiceId voice = 0;
    };
    std::array<Playing, AudioMixer::kVoices> playing{};

    // SDL calls this on its own audio thread, so other code touching the mixer meanwhile needs the
    // device lock. len is in bytes and a stereo float frame takes 8, so a buffer of 8192 bytes
    // asks for 1024 frames.
    static void callback(void* self, Uint8* stream, int len) {
        auto* impl = static_cast<Impl*>(self);
        impl->mixer.mix(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / (2 * sizeof(float)));
    }

    std::shared_ptr<AudioClip> clip(const std::string& name) {
        auto it = clips.find(name);
        if (it != clips.end()) return it->second;
        auto c = std::make_shared<AudioClip>();
        c->name = name;
        std::string error;
        if (!loadWav(soundsDir + "/" + name + ".wav", kRate, *c, error)) {
            log().error("audio: " + error + "; the sound '" + name + "' stays silent");
            c.reset();
        }
        clips.emplace(name, c);
        return c;
    }

    Playing* find(uint64_t owner) {
        for (Playing& p : playing)
            if (p.voice && p.owner == owner) return &p;
        return nullptr;
    }
    // While this is held SDL does not run the callback, so keep the work under it short or the
    // sound breaks up. Without a device there is no callback, and nothing to lock.
    void lock() {
        if (device) SDL_LockAudioDevice(device);
    }
    void unlock() {
        if (device) SDL_UnlockAudioDevice(device);
    }
};

SdlAudio::SdlAudio() : impl_(std::make_unique<Impl>()) {}
SdlAudio::~SdlAudio() { close(); }

bool SdlAudio::open(Engine& engine, const std::string& soundsDir, bool preferDummy) {
    close();
    impl_->soundsDir = soundsDir;
    // The environment's SDL_AUDIODRIVER still wins over this hint.
    if (preferDummy) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &Impl::callback;
    want.userdata = impl_.get();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        impl_->started = true;
        // The last 0 allows no change of format: SDL converts for the hardware itself, and the
        // callback can count on 48 kHz stereo floats. That is why `have` is not read.
        impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (!impl_->device) {
        // Copied now, because the second attempt below can replace SDL's error text before the
        // warning is written.
        std::string why = SDL_GetError();
        if (impl_->started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        impl_->started = false;
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            impl_->started = true;
            impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        }
        if (impl_->device) log().warning("audio: no sound device (" + why + "); playing silently");
    }
    if (!impl_->device) {
        log().error(std::string("audio: SDL audio cannot start: ") + SDL_GetError());
        if (impl_->started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        impl_->started = false;
        return false;
    }
    impl_->driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    // The pointer is kept and close() calls through it, so the engine must still exist when
    // close() or the destructor runs.
    impl_->engine = &engine;
    engine.ui().setAudioBackend(this);
    // SDL opens devices paused; the callback starts being called from here on.
    SDL_PauseAudioDevice(impl_->device, 0);
    return true;
}

void SdlAudio::close() {
    if (!impl_) return;
    if (impl_->engine) {
        // Unregisters only itself: if another backend has been set in the meantime, that one
        // stays.
        if (impl_->engine->ui().audioBackend() == this) impl_->engine->ui().setAudioBackend(nullptr);
        impl_->engine = nullptr;
    }
    // Closing the device ends the callback, so the entries below can be cleared without a lock.
    if (impl_->device) SDL_CloseAudioDevice(impl_->device);
    impl_->device = 0;
    if (impl_->started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    impl_->started = false;
    for (auto& p : impl_->playing) p = Impl::Playing{};
}

std::string SdlAudio::driver() const { return impl_->driver; }
// True when the dummy driver was asked for and also when open() fell back to it.
bool SdlAudio::isDummy() const { return impl_->driver == "dummy"; }

void SdlAudio::preload() {
    DIR* d = opendir(impl_->soundsDir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        // "step.wav" is loaded as "step". A file named just ".wav" is passed over, and so is
        // "STEP.WAV", since the match is case-sensitive.
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".wav") == 0) impl_->clip(n.substr(0, n.size() - 4));
    }
    closedir(d);
}

void SdlAudio::play(AudioSource& source) {
    if (!impl_->device) return;
    // Fetched before the lock is taken: a first use reads the file from disk, which would hold up
    // the callback.
    auto clip = impl_->clip(source.clip);
    const uint64_t owner = ownerKey(source);
    impl_->lock();
    Impl::Playing* slot = impl_->find(owner);
    // A source has one voice at a time, so playing it again cuts off its earlier sound and reuses
    // its entry.
    if (slot) impl_->mixer.stop(slot->voice);
    AudioMixer::VoiceId voice = clip ? impl_->mixer.play(clip, source.volume, source.loop, owner) : 0;
    if (voice) impl_->mixer.setPitch(voice, source.pitch);
    impl_->unlock();
    if (!slot) {
        for (auto& p : impl_->playing)
            if (!p.voice || !impl_->mixer.isPlaying(p.voice)) {
                slot = &p;
                break;
            }
    }
    if (!slot) return;
    *slot = Impl::Playing{Ref<AudioSource>(source), owner, voice};
    // A clip that cannot play ends at once, as a clip of no length would.
    if (!voice) {
        slot->voice = 0;
        if (!source.loop) source.markFinished();
    }
}

void SdlAudio::stop(AudioSource& source) {
    // Clearing the entry also means update() finds no owner for this voice later, so a stopped
    // source is not marked finished from here.
    Impl::Playing* slot = impl_->find(ownerKey(source));
    if (!slot) return;
    impl_->lock();
    impl_->mixer.stop(slot->voice);
    impl_->unlock();
    *slot = Impl::Playing{};
}

void SdlAudio::update() {
    if (!impl_->device) return;
    impl_->lock();
    // Empties the mixer's list of ended voices until it hands back 0. An owner whose entry is
    // already gone is skipped.
    for (;;) {
        uint64_t owner = impl_->mixer.takeFinished();
        if (!owner) break;
        if (Impl::Playing* p = impl_->find(owner)) {
            if (AudioSource* s = p->source.get()) s->markFinished();
            *p = Impl::Playing{};
        }
    }
    // Scripts fade music by writing the volume, and bend notes by the pitch.
    for (auto& p : impl_->playing)
        if (p.voice)
            if (AudioSource* s = p.source.get()) {
                impl_->mixer.setVolume(p.voice, s->volume);
                impl_->mixer.setPitch(p.voice, s->pitch);
            }
    impl_->unlock();
}

int SdlAudio::playingCount() const {
    if (!impl_->device) return 0;
    // The callback changes the mixer from the audio thread, so even this read takes the lock.
    SDL_LockAudioDevice(impl_->device);
    int n = impl_->mixer.playingCount();
    SDL_UnlockAudioDevice(impl_->device);
    return n;
}

}  // namespace sk
