// Sound: WAV files read at any rate and size, several sources mixed, loops
// that wrap, one-shot clips that report their end; and the SDL backend on
// the dummy driver telling a source its clip ended.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <thread>
#include <fstream>

#include "engine/ui/ui_layer.h"
#include "engine/ui/widgets.h"
#include "engine/window/audio_mixer.h"
#include "engine/window/sdl_audio.h"
#include "test_world.h"
#include "window_fixture.h"

namespace {

// Builds WAV bytes and constant-valued clips in memory, then checks them against the decoder, the
// mixer and the SDL backend. wav16 writes a complete RIFF image that goes straight to decodeWav or
// onto disk; clipOf skips decoding and gives the mixer samples whose value can be recognised in
// its output. The mixer tests pull frames by hand, so their expected values come from counting
// frames, while the SDL test has to wait in real time and keep calling update. loadWav is tried on
// the shipped sounds and on paths that are not regular files.
std::vector<uint8_t> wav16(int rate, int channels, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    // WAV numbers are little-endian, so bytes go out lowest first whatever the host's own order.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the fmt chunk and 8
    // for the data header make 36, then come the samples.
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    tag("data");
    u32(data);
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    return out;
}

// The channel count stays at AudioClip's default, which the mixer test relies on being mono.
std::shared_ptr<sk::AudioClip> clipOf(float value, size_t frames) {
    auto c = std::make_shared<sk::AudioClip>();
    c->samples.assign(frames, value);
    return c;
}

}  // namespace

TEST(Audio, WavFilesDecodeAndResample) {
    // Half a second of a mono 16-bit clip at 24 kHz becomes half a second at 48 kHz.
    std::vector<int16_t> s(12000, 16384);
    auto bytes = wav16(24000, 1, s);
    sk::AudioClip clip;
    std::string error;
    ASSERT_TRUE(sk::decodeWav(bytes.data(), bytes.size(), 48000, clip, error)) << error;
    EXPECT_EQ(clip.channels, 1);
    // 12000 samples doubled in rate give 24000 frames; the slack of 2 allows for rounding at the
    // clip's end.
    EXPECT_NEAR(static_cast<double>(clip.frames()), 24000, 2);
    // 16384 / 32768 is 0.5, and a constant signal keeps its value when interpolated.
    EXPECT_NEAR(clip.samples[100], 0.5f, 1e-4);

    // Each row must fail for its own reason. The 36-byte prefix stops right after the fmt chunk
    // (12 bytes of RIFF header plus 24), so the format is readable but no samples follow.
    const struct {
        std::vector<uint8_t> bytes;
        const char* why;
    } bad[] = {
        {{'n', 'o', 'p', 'e'}, "not a WAV file"},
        {std::vector<uint8_t>(bytes.begin(), bytes.begin() + 36), "no data chunk"},
        {[&] {
             auto b = wav16(24000, 1, s);
             // Byte 22 is the low byte of the channel count: 12 of RIFF header, 8 of chunk header
             // and 2 of format tag come before it.
             b[22] = 6;  // six channels
             return b;
         }(),
         "6 channels"},
        // Resampling multiplies a low rate: 11 minutes at 1 kHz would be 32 million samples at 48 kHz.
        {wav16(1000, 1, std::vector<int16_t>(660000, 0)), "longer than 10 minutes"},
    };
    for (const auto& b : bad) {
        sk::AudioClip c;
        EXPECT_FALSE(sk::decodeWav(b.bytes.data(), b.bytes.size(), 48000, c, error, "sounds/horn.wav"));
        EXPECT_NE(error.find("sounds/horn.wav: "), std::string::npos) << error;
        EXPECT_NE(error.find(b.why), std::string::npos) << error;
    }
}

TEST(Audio, SeveralSourcesMixAndOneShotsReportTheirEnd) {
    sk::AudioMixer mixer(48000);
    // The last argument is the number takeFinished hands back; the returned handle is separate and
    // serves isPlaying, setPitch and stop.
    auto music = mixer.play(clipOf(0.25f, 100), 1.0f, true, 11);
    auto click = mixer.play(clipOf(0.5f, 30), 0.5f, false, 22);
    // Output is interleaved stereo, so frame n has its left sample at out[2 * n] and its right at
    // out[2 * n + 1].
    float out[2 * 64];
    mixer.mix(out, 64);
    EXPECT_NEAR(out[0], 0.25f + 0.25f, 1e-6) << "both sources, the click at half volume";
    EXPECT_NEAR(out[1], out[0], 1e-6) << "a mono clip plays on both sides";
    EXPECT_NEAR(out[2 * 40], 0.25f, 1e-6) << "the click ended after 30 frames";
    // Ended sounds are handed out one per call and 0 means none are left. The looping music is not
    // reported.
    EXPECT_EQ(mixer.takeFinished(), 22u);
    EXPECT_EQ(mixer.takeFinished(), 0u);
    EXPECT_FALSE(mixer.isPlaying(click));
    mixer.mix(out, 64);  // the loop wraps around at 100 frames
    // This is frame 127 since the start, which wraps to sample 27. The clip is constant, so the
    // check shows there is no gap after the wrap, not which sample was read.
    EXPECT_NEAR(out[2 * 63], 0.25f, 1e-6);
    EXPECT_TRUE(mixer.isPlaying(music));
    mixer.stop(music);
    mixer.mix(out, 8);
    // The buffer still held 0.25 from the previous mix, so zero shows that mix overwrites it even
    // with nothing playing.
    EXPECT_EQ(out[0], 0.0f);
    // Loud sounds together are squashed, never past full scale.
    for (int i = 0; i < 6; ++i) mixer.play(clipOf(0.9f, 10), 1, false, 30 + i);
    // Six voices at 0.9 would add up to 5.4 without the squashing.
    mixer.mix(out, 4);
    EXPECT_LE(out[0], 1.0f);
    EXPECT_GT(out[0], 0.9f);
}

TEST(Audio, APitchedVoicePlaysFasterOrSlowerBetweenItsSamples) {
    // A ramp 0, 1, 2 ... 99 (in hundredths) shows where each voice reads.
    auto ramp = std::make_shared<sk::AudioClip>();
    for (int i = 0; i < 100; ++i) ramp->samples.push_back(static_cast<float>(i) / 100);
    sk::AudioMixer mixer(48000);
    auto up = mixer.play(ramp, 1.0f, false, 1);
    mixer.setPitch(up, 2.0f);
    float out[2 * 64];
    mixer.mix(out, 10);
    EXPECT_NEAR(out[2 * 9], 0.18f, 1e-6) << "twice as fast: frame 9 reads sample 18";
    // The first 10 frames used 20 samples; the other 80 last 40 frames, so the clip ends inside
    // this mix.
    mixer.mix(out, 64);
    EXPECT_EQ(mixer.takeFinished(), 1u) << "100 samples end after 50 frames";
    auto down = mixer.play(ramp, 1.0f, true, 2);
    mixer.setPitch(down, 0.5f);
    mixer.mix(out, 4);
    // Frame 1 reads position 0.5, halfway between 0 and 0.01; frame 3 reads position 1.5, which
    // gives 0.015.
    EXPECT_NEAR(out[2 * 1], 0.005f, 1e-6) << "half as fast: between samples 0 and 1";
    EXPECT_NEAR(out[2 * 3], 0.015f, 1e-6);
    mixer.setPitch(down, 100.0f);  // held to 4
    // Four frames at half speed left the voice at sample 2. At 4 samples a frame, 30 frames cover
    // 120 samples, more than the clip's 100, so it has to wrap.
    mixer.mix(out, 30);
    EXPECT_TRUE(mixer.isPlaying(down)) << "a pitched loop wraps round";
    EXPECT_LT(out[2 * 29], 1.0f);
}

TEST(Audio, TheDummyDeviceStillEndsClips) {
    wintest::prepareEnvironment();
    sktest::TestWorld world;
    sktest::TempDir& dir = world.dir();
    auto bytes = wav16(48000, 1, std::vector<int16_t>(2400, 1000));  // 50 ms
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // audio backend reads it.
    std::ofstream(dir.file("blip.wav"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                               static_cast<std::streamsize>(bytes.size()));
    sk::SdlAudio audio;
    ASSERT_TRUE(audio.open(world.engine(), dir.path(), true));
    EXPECT_EQ(world.engine().ui().audioBackend(), &audio);
    auto& src = world.engine().createObject("Blip").add<sk::AudioSource>();
    // A clip is named without folder or extension; the log line expected below shows it looked up
    // as a .wav in the folder given to open.
    src.clip = "blip";
    auto& missing = world.engine().createObject("Horn").add<sk::AudioSource>();
    missing.clip = "horn";
    src.Play();
    missing.Play();
    EXPECT_TRUE(world.logged("audio: " + dir.file("horn.wav") + ": no such file"));
    EXPECT_FALSE(missing.isPlaying()) << "a clip that cannot be read ends at once";
    EXPECT_TRUE(src.isPlaying());
    // The dummy driver pulls samples in real time.
    for (int i = 0; i < 100 && src.isPlaying(); ++i) {
        // At most 100 waits of 10 ms, about a second for a 50 ms clip, so a source that never ends
        // fails the test instead of hanging it.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        audio.update();
    }
    EXPECT_FALSE(src.isPlaying());
    audio.close();
    // audio is destroyed before world, so close must take the backend out of the UI or the engine
    // would keep a dangling pointer.
    EXPECT_EQ(world.engine().ui().audioBackend(), nullptr);
}

TEST(Audio, TheGameShipsItsSounds) {
    // The clips the scenes name, each a short sound or a loop of a few seconds.
    const struct {
        const char* clip;
        double minSeconds, maxSeconds;
    } clips[] = {{"buttonclick", 0.01, 0.2},     {"coinspick", 0.05, 1},     {"PortalSound", 0.3, 3},
                 {"LazerSound", 0.1, 2},         {"BallChangeSound", 0.2, 2}, {"BoxHitSound", 0.1, 1},
                 {"checkpointsound", 0.3, 2},    {"GPSound", 4, 30},          {"LevelCompleteSound", 0.5, 3},
                 {"LevelFailsound", 0.5, 3},     {"bus_engine", 0.5, 5},      {"bus_horn", 0.3, 2},
                 {"bus_door", 0.5, 3},           {"nitro", 0.3, 3},           {"crash", 0.3, 3},
                 {"menu_music", 8, 20},          {"level_music", 8, 20},      {"dance_music", 17, 20},
                 {"footsteps", 0.5, 5},          {"traffic_whistle", 0.3, 3}};
    for (const auto& c : clips) {
        sk::AudioClip clip;
        std::string error;
        ASSERT_TRUE(sk::loadWav(std::string(SK_DEFAULT_CONTENT_DIR) + "/sounds/" + c.clip + ".wav", 48000, clip, error))
            << error;
        const double seconds = static_cast<double>(clip.frames()) / 48000;
        EXPECT_GE(seconds, c.minSeconds) << c.clip;
        EXPECT_LE(seconds, c.maxSeconds) << c.clip;
        float peak = 0;
        // Samples swing both ways round zero, so the peak is taken from magnitudes.
        for (float s : clip.samples) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.1f) << c.clip << " is audible";
        EXPECT_LE(peak, 1.0f) << c.clip;
    }
}

TEST(Audio, ASoundThatIsNoFileIsReported) {
    sktest::TempDir dir;
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so
    // loadWav has to refuse it without waiting.
    ASSERT_EQ(::mkfifo(dir.file("horn.wav").c_str(), 0600), 0);
    sk::AudioClip clip;
    std::string error;
    EXPECT_FALSE(sk::loadWav(dir.file("horn.wav"), 48000, clip, error));
    EXPECT_EQ(error, dir.file("horn.wav") + ": is a FIFO, not a regular file");
    // Reading /dev/zero never reaches an end, so it has to be turned down by its kind and not by
    // its length.
    EXPECT_FALSE(sk::loadWav("/dev/zero", 48000, clip, error));
    EXPECT_EQ(error, "/dev/zero: is a character device, not a regular file");
}
