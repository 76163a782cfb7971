// Audio sources heard through SDL audio. Clips are the WAV files in the
// content's sounds/ folder, named by the source's clip ("buttonclick" plays
// sounds/buttonclick.wav), decoded once on first use. A machine without a sound
// device falls back to SDL's dummy driver: the game keeps running and its
// sources keep their state, silently.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/audio_backend.h"

namespace sk {

class Engine;

class SdlAudio final : public AudioBackend {
public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the default device (or the dummy one when there is none, or when
    // `preferDummy` says nobody listens, as offscreen) and installs itself as
    // the engine's audio backend. Returns false only if not even the dummy
    // driver could start.
    bool open(Engine& engine, const std::string& soundsDir, bool preferDummy = false);
    // Unhooks from the engine and closes the device.
    void close();
    // SDL's audio driver in use ("pulseaudio", "alsa", "dummy").
    std::string driver() const;
    bool isDummy() const;

    // Once per frame: tells sources whose clip ended that they stopped.
    void update();

    // Loads every clip in the sounds folder now, so the first play of each
    // does not read a file in the middle of a frame.
    void preload();

    void play(AudioSource& source) override;
    void stop(AudioSource& source) override;

    int playingCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sk
