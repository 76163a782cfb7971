// Widgets: audio sources that play on enable, sliders that clamp and report,
// images whose fill stays in range.
#include <cmath>

#include "engine/ui/audio_backend.h"
#include "engine/ui/ui_pointer.h"
#include "ui_fixture.h"

using namespace sk;
using uitest::bind;
using uitest::trail;
using uitest::UiProbe;
using uitest::UiTest;

namespace {

struct RecordingBackend : AudioBackend {
    std::vector<std::string> calls;
    void play(AudioSource& s) override { calls.push_back("play " + s.clip); }
    void stop(AudioSource& s) override { calls.push_back("stop " + s.clip); }
};

}  // namespace

TEST_F(UiTest, AudioSourcesPlayOnEnableAndNeverWhileOff) {
    RecordingBackend backend;
    uiLayer(engine()).setAudioBackend(&backend);

    SceneObject& dance = engine().createObject("Dancesound");
    dance.setActive(false);
    AudioSource& music = dance.add<AudioSource>();
    music.clip = "dance";
    music.playOnEnable = true;
    EXPECT_FALSE(music.isPlaying());
    dance.setActive(true);  // shown: starts at once
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.playCount(), 1);
    dance.setActive(false);
    EXPECT_FALSE(music.isPlaying());
    music.Play();  // hidden: nothing
    EXPECT_EQ(music.playCount(), 1);

    dance.setActive(true);
    music.setEnabled(false);
    music.Play();
    EXPECT_FALSE(music.isPlaying());
    music.setEnabled(true);  // enabling plays it too
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.playCount(), 3);

    AudioSource& click = engine().createObject("buttonclick").add<AudioSource>();
    click.clip = "click";
    EXPECT_FALSE(click.isPlaying());  // no play on enable
    click.Play();
    click.Play();  // restarts
    EXPECT_EQ(click.playCount(), 2);
    click.markFinished();
    EXPECT_FALSE(click.isPlaying());
    click.Stop();  // already silent: the device hears nothing more
    engine().destroy(dance);

    EXPECT_EQ(backend.calls, (std::vector<std::string>{"play dance", "stop dance", "play dance", "stop dance",
                                                       "play dance", "play click", "play click", "stop dance"}));
    uiLayer(engine()).setAudioBackend(nullptr);
}

TEST_F(UiTest, SlidersClampAndReportChanges) {
    UiProbe& target = probe("progressWatcher");
    SceneObject& bar = element("slider", Vec2(0), Vec2(400, 20));  // (440, 350)-(840, 370)
    Slider& s = bar.add<Slider>();
    s.onValueChanged.push_back(bind(target, "Value"));                   // gets the value
    s.onValueChanged.push_back(bind(target, "Tag", OpArg::ofInt(9)));    // keeps its own argument
    struct Step {
        float set;
        float expected;
        bool reports;
    };
    const Step steps[] = {
        {0.9f, 0.9f, true}, {0.9f, 0.9f, false},  // unchanged: silent
        {2, 1, true},       {5, 1, false},        // clamped to the same end: silent
        {-1, 0, true},      {NAN, 0, false},
    };
    std::vector<float> reported;
    size_t tags = 0;
    for (const Step& st : steps) {
        s.setValue(st.set);
        EXPECT_FLOAT_EQ(s.value(), st.expected) << st.set;
        if (st.reports) {
            reported.push_back(st.expected);
            ++tags;
        }
    }
    EXPECT_EQ(target.values, reported);
    EXPECT_EQ(trail().size(), tags);
    EXPECT_EQ(trail().back(), "progressWatcher.Tag 9");

    // A range given the wrong way round still holds the value within it.
    s.minValue = 10;
    s.maxValue = 0;
    s.setValue(12);
    EXPECT_FLOAT_EQ(s.value(), 10);
    EXPECT_FLOAT_EQ(s.normalizedValue(), 0);

    // Pressing and dragging along it sets the value from the pointer.
    s.minValue = 0;
    s.maxValue = 1;
    pointer().pointerDown(0, Vec2(540, 360));
    frame();
    EXPECT_FLOAT_EQ(s.value(), 0.25f);
    pointer().pointerMove(0, Vec2(2000, 0));
    pointer().pointerUp(0, Vec2(2000, 0));
    frame();
    EXPECT_FLOAT_EQ(s.value(), 1);
    s.interactable = false;
    pointer().pointerDown(0, Vec2(540, 360));
    frame();
    EXPECT_FLOAT_EQ(s.value(), 1);
}

TEST_F(UiTest, ValuesFromSceneDataAreBroughtIntoRange) {
    SceneObject& o = engine().createDetached("loading");
    Slider& s = o.add<Slider>();
    Image& img = o.add<Image>();
    const TypeInfo& st = typeOf<Slider>();
    *static_cast<float*>(st.findField("value")->access(st.cast(&s))) = 3;
    const TypeInfo& it = typeOf<Image>();
    *static_cast<float*>(it.findField("fillAmount")->access(it.cast(&img))) = -0.5f;
    engine().attach(o);  // creation hooks run as the scene starts
    EXPECT_FLOAT_EQ(s.value(), 1);
    EXPECT_FLOAT_EQ(img.fillAmount(), 0);
    img.setFillAmount(0.4f);
    EXPECT_FLOAT_EQ(img.fillAmount(), 0.4f);
    img.setFillAmount(7);
    EXPECT_FLOAT_EQ(img.fillAmount(), 1);
    img.setFillAmount(NAN);
    EXPECT_FLOAT_EQ(img.fillAmount(), 0);
}
