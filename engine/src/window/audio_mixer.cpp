// The mixer and the WAV reader behind the audio backend.
#include "engine/window/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/file_read.h"

namespace sk {

namespace {

// p[3] is cast before its shift because a byte of 128 or more moved up 24 places does not fit an
// int.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The longest sound kept: music loops and effects are far shorter.
constexpr size_t kMaxSoundSeconds = 10 * 60;

}  // namespace

// Walks all chunks first and converts afterwards, so fmt and data may come in either order; if one
// repeats, the last wins. The result is interleaved floats from -1 to 1, resampled to rate. clip
// is written only once the checks have passed. A data chunk without one full frame gives an empty
// clip and still returns true.
bool decodeWav(const uint8_t* data, size_t size, int rate, AudioClip& clip, std::string& error, const std::string& name) {
    auto bad = [&](const std::string& why) {
        error = name + ": " + why;
        return false;
    };
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return bad("not a WAV file (no RIFF/WAVE header)");
    int format = 0, channels = 0, bits = 0;
    uint32_t srcRate = 0;
    const uint8_t* pcm = nullptr;
    size_t pcmBytes = 0;
    for (size_t at = 12; at + 8 <= size;) {
        uint32_t len = le32(data + at + 4);
        const uint8_t* body = data + at + 8;
        size_t avail = size - at - 8;
        if (len > avail) len = static_cast<uint32_t>(avail);  // a truncated last chunk: take what is there
        if (std::memcmp(data + at, "fmt ", 4) == 0) {
            if (len < 16) return bad("the fmt chunk at byte " + std::to_string(at) + " is too short");
            format = le16(body);
            channels = le16(body + 2);
            srcRate = le32(body + 4);
            bits = le16(body + 14);
            // The extensible layout keeps the actual format code in the first two bytes of its
            // sub-format, 24 bytes into the chunk.
            if (format == 0xFFFE && len >= 26) format = le16(body + 24);  // WAVE_FORMAT_EXTENSIBLE
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            pcm = body;
            pcmBytes = len;
        }
        // Chunks are padded to an even length and len does not count the pad byte: a chunk of 5
        // bytes advances by 14.
        at += 8 + len + (len & 1);
    }
    if (!format) return bad("no fmt chunk");
    if (!pcm) return bad("no data chunk");
    if (channels < 1 || channels > 2) return bad(std::to_string(channels) + " channels (only mono and stereo play)");
    if (srcRate < 1000 || srcRate > 384000) return bad("a sample rate of " + std::to_string(srcRate) + " Hz");
    bool isFloat = format == 3;
    if (!(format == 1 || (isFloat && bits == 32))) return bad("format " + std::to_string(format) + " (only PCM and 32-bit float play)");
    if (!isFloat && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return bad(std::to_string(bits) + "-bit samples");
    const size_t bytesPer = static_cast<size_t>(bits / 8);
    // Integer division drops a trailing partial frame, which keeps sample() within the chunk.
    const size_t srcFrames = pcmBytes / (bytesPer * static_cast<size_t>(channels));
    auto sample = [&](size_t frame, int ch) -> float {
        const uint8_t* p = pcm + (frame * static_cast<size_t>(channels) + static_cast<size_t>(ch)) * bytesPer;
        if (isFloat) {
            float f;
            std::memcpy(&f, p, 4);
            return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
        }
        switch (bits) {
            // 8-bit WAV samples are unsigned with silence at 128; the wider integer ones are
            // signed.
            case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
            case 16: return static_cast<float>(static_cast<int16_t>(le16(p))) / 32768.0f;
            case 24: {
                // The three bytes fill the top of 32 bits so that the shift right by 8 brings the
                // sign down with it: FF FF FF becomes -1, not 16777215.
                int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                                 static_cast<uint32_t>(p[2]) << 24);
                return static_cast<float>(v >> 8) / 8388608.0f;
            }
            default: return static_cast<float>(static_cast<int32_t>(le32(p))) / 2147483648.0f;
        }
    };
    // Source frames per output frame: 22050 Hz at a rate of 44100 gives 0.5, so output frame 3
    // lies at 1.5 and blends source frames 1 and 2 equally.
    const double step = static_cast<double>(srcRate) / rate;
    const size_t outFrames = srcFrames ? static_cast<size_t>(static_cast<double>(srcFrames) / step) : 0;
    // Resampling a low rate up multiplies the samples: bound what is kept.
    if (outFrames > static_cast<size_t>(rate) * kMaxSoundSeconds)
        return bad("longer than " + std::to_string(kMaxSoundSeconds / 60) + " minutes");
    clip.channels = channels;
    clip.samples.assign(outFrames * static_cast<size_t>(channels), 0.0f);
    for (size_t i = 0; i < outFrames; ++i) {
        double pos = static_cast<double>(i) * step;
        size_t i0 = static_cast<size_t>(pos);
        // The last source frame has no successor, so it is blended with itself.
        size_t i1 = std::min(i0 + 1, srcFrames - 1);
        float t = static_cast<float>(pos - static_cast<double>(i0));
        for (int c = 0; c < channels; ++c)
            clip.samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                sample(i0, c) * (1 - t) + sample(i1, c) * t;
    }
    return true;
}

bool loadWav(const std::string& path, int rate, AudioClip& clip, std::string& error) {
    std::vector<unsigned char> bytes;
    if (readFileLimited(path, file_limits::kSound, bytes, error) != FileRead::Ok) return false;
    return decodeWav(bytes.data(), bytes.size(), rate, clip, error, path);
}

// Returns the id that the other calls take, or 0 without a clip. A voice that ran out keeps its
// id, and so counts as busy, until takeFinished() frees it. When a sound gives way its id is
// replaced, and calls with the old id then find nothing.
AudioMixer::VoiceId AudioMixer::play(std::shared_ptr<const AudioClip> clip, float volume, bool loop, uint64_t owner) {
    if (!clip) return 0;
    Voice* v = nullptr;
    for (Voice& c : voices_)
        if (!c.id) {
            v = &c;
            break;
        }
    if (!v) {  // all busy: the oldest sound gives way
        v = &voices_[0];
        for (Voice& c : voices_)
            if (c.started < v->started) v = &c;
    }
    v->id = nextId_++;
    // When the counter wraps, 0 is skipped because it marks a free voice.
    if (!nextId_) nextId_ = 1;
    // The plain pointer is taken first, since the move empties clip.
    v->raw = clip.get();
    v->clip = std::move(clip);
    v->position = 0;
    v->fraction = 0;
    v->pitch = 1;
    v->volume = std::isfinite(volume) ? std::max(0.0f, volume) : 0.0f;
    v->loop = loop;
    v->finished = false;
    v->owner = owner;
    v->started = ++starts_;
    return v->id;
}

void AudioMixer::stop(VoiceId id) {
    for (Voice& v : voices_)
        if (id && v.id == id) {
            v.id = 0;
            v.raw = nullptr;
            v.finished = false;
            // The clip reference is dropped on the main thread's next play of
            // this voice, never inside mix(), so no free happens on the device thread.
        }
}

void AudioMixer::setVolume(VoiceId id, float volume) {
    for (Voice& v : voices_)
        if (id && v.id == id) v.volume = std::isfinite(volume) ? std::max(0.0f, volume) : 0.0f;
}

// A pitch that is not finite falls back to normal speed, whereas such a volume silences the voice.
void AudioMixer::setPitch(VoiceId id, float pitch) {
    for (Voice& v : voices_)
        if (id && v.id == id) v.pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.25f, 4.0f) : 1.0f;
}

bool AudioMixer::isPlaying(VoiceId id) const {
    for (const Voice& v : voices_)
        if (id && v.id == id && !v.finished) return true;
    return false;
}

int AudioMixer::playingCount() const {
    int n = 0;
    for (const Voice& v : voices_) n += v.id && !v.finished ? 1 : 0;
    return n;
}

// Overwrites out with interleaved stereo, so it must hold 2 * frames floats. Voices that end are
// only marked finished; takeFinished() frees them.
void AudioMixer::mix(float* out, size_t frames) {
    std::fill(out, out + frames * 2, 0.0f);
    for (Voice& v : voices_) {
        if (!v.id || v.finished || !v.raw) continue;
        const AudioClip& c = *v.raw;
        const size_t n = c.frames();
        if (n == 0) {
            // An empty clip ends at once, or, if looping, stays silently busy until stopped.
            // Skipping it also avoids a modulo by 0 further down.
            v.finished = !v.loop;
            continue;
        }
        const float* s = c.samples.data();
        const bool stereo = c.channels == 2;
        auto at = [&](size_t f, int ch) { return stereo ? s[f * 2 + static_cast<size_t>(ch)] : s[f]; };
        for (size_t i = 0; i < frames; ++i) {
            if (v.position >= n) {
                if (!v.loop) {
                    v.finished = true;
                    break;
                }
                // The remainder keeps the overshoot of a raised pitch: position 102 in a clip of
                // 100 frames goes on at 2.
                v.position %= n;
            }
            float l, r;
            if (v.pitch == 1.0f) {
                l = at(v.position, 0);
                r = at(v.position, 1);
                ++v.position;
            } else {
                // Between this frame and the next (the first again, looping).
                size_t next = v.position + 1;
                if (next >= n) next = v.loop ? 0 : n - 1;
                const auto t = static_cast<float>(v.fraction);
                l = at(v.position, 0) * (1 - t) + at(next, 0) * t;
                r = at(v.position, 1) * (1 - t) + at(next, 1) * t;
                // The whole part moves position and the rest is carried over: fraction 0.75 plus
                // pitch 1.5 makes 2.25, so 2 frames on with 0.25 kept.
                v.fraction += v.pitch;
                const auto whole = static_cast<size_t>(v.fraction);
                v.position += whole;
                v.fraction -= static_cast<double>(whole);
            }
            out[i * 2] += l * v.volume;
            out[i * 2 + 1] += r * v.volume;
        }
        // Catches a sound whose last frame fell exactly on the end of this buffer, without waiting
        // for the next call.
        if (!v.loop && v.position >= n) v.finished = true;
    }
    // Several loud sounds at once are squashed softly rather than clipped hard.
    for (size_t i = 0; i < frames * 2; ++i) {
        float x = out[i];
        if (x > 1.0f || x < -1.0f) out[i] = std::tanh(x);
    }
}

// Frees one finished voice per call and returns its owner, or 0 when there is none; further calls
// collect the others. Voices ended by stop() do not show up here.
uint64_t AudioMixer::takeFinished() {
    for (Voice& v : voices_)
        if (v.id && v.finished) {
            uint64_t owner = v.owner;
            v.id = 0;
            v.raw = nullptr;
            v.finished = false;
            return owner;
        }
    return 0;
}

}  // namespace sk
