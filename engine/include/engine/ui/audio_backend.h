// What an audio device implements to make AudioSource components heard. The
// window layer installs one (SDL audio) with UiLayer::setAudioBackend; without
// one, as headless, sources keep their state and stay silent.
#pragma once

namespace sk {

class AudioSource;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts the source's clip from the beginning at its volume, looping if it
    // loops; a source already playing restarts. Called on the main thread.
    virtual void play(AudioSource& source) = 0;
    // Silences the source. Every playing source is stopped before it is freed
    // (disabling, deactivating and destroying all stop it first), so a backend
    // may keep Ref<AudioSource> handles but never needs to outlive them.
    virtual void stop(AudioSource& source) = 0;
};

}  // namespace sk
