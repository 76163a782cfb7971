// Mixes the sounds that are playing into one stereo stream. The sound device's
// thread pulls samples with mix(); the main thread starts and stops voices.
// Neither side allocates once clips are loaded: voices live in a fixed table
// and clips are decoded once, when first played.
//
// The mixer itself does no locking; the SDL backend holds the device lock
// around every call from the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sk {

// A decoded sound: mono or stereo float samples at the mixer's rate.
struct AudioClip {
    std::string name;
    int channels = 1;
    std::vector<float> samples;  // interleaved
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// Reads a PCM WAV file (8, 16 or 32-bit integer or 32-bit float, mono or
// stereo, any rate) and resamples it to `rate`. `error` names the file and
// what is wrong with it.
bool loadWav(const std::string& path, int rate, AudioClip& clip, std::string& error);
bool decodeWav(const uint8_t* data, size_t size, int rate, AudioClip& clip, std::string& error,
               const std::string& name = "sound");

class AudioMixer {
public:
    static constexpr int kVoices = 24;
    using VoiceId = uint32_t;  // 0: none

    explicit AudioMixer(int rate = 48000) : rate_(rate) {}
    int rate() const { return rate_; }

    // Starts a clip; a voice is taken from the oldest if all are busy. The
    // clip must stay alive while it plays (the backend keeps its clips).
    VoiceId play(std::shared_ptr<const AudioClip> clip, float volume, bool loop, uint64_t owner);
    void stop(VoiceId id);
    void setVolume(VoiceId id, float volume);
    // Playback speed, 0.25 to 4 (1: as recorded); resampled linearly.
    void setPitch(VoiceId id, float pitch);
    bool isPlaying(VoiceId id) const;
    int playingCount() const;

    // Adds `frames` stereo frames into `out` (which it first clears). Voices
    // that ran out are marked finished for takeFinished().
    void mix(float* out, size_t frames);

    // The owner of one voice that finished since the last call, or 0.
    uint64_t takeFinished();

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        const AudioClip* raw = nullptr;
        size_t position = 0;  // in frames
        double fraction = 0;  // between position and the next frame, when pitched
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        bool finished = false;
        uint64_t owner = 0;
        uint64_t started = 0;
    };
    int rate_;
    std::array<Voice, kVoices> voices_{};
    VoiceId nextId_ = 1;
    uint64_t starts_ = 0;
};

}  // namespace sk
