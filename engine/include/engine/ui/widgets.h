// UI elements the game reads and writes: text labels, images, sliders, and the
// audio source every screen uses for its click sound. They are plain components
// on scene objects with a UiRect (ui_rect.h) for layout; the window layer draws
// them, and headless runs keep their state exactly the same. A disabled
// element is not drawn and takes no pointer.
#pragma once

#include <string>
#include <string_view>

#include "engine/engine.h"

namespace sk {

// A text label. Setting text that fits the current capacity does not allocate.
class TextLabel : public Component {
    SK_TYPE(TextLabel, Component)
public:
    std::string text;
    float fontSize = 32;
    Color color{1, 1, 1, 1};
    int alignment = 4;  // 0..8: rows top, middle, bottom; columns left, centre, right
    std::string font;   // empty: the game's default font

    static void describe(TypeBuilder<TextLabel>& t) {
        t.field("text", &TextLabel::text);
        t.field("fontSize", &TextLabel::fontSize);
        t.field("color", &TextLabel::color);
        t.field("alignment", &TextLabel::alignment);
        t.field("font", &TextLabel::font);
    }
    void setText(std::string_view s) { text.assign(s.data(), s.size()); }
};

enum class FillMethod { Horizontal, Vertical, Radial };
template <>
inline constexpr int enumCount<FillMethod> = 3;

// An image: a colour or a sprite, optionally filled partly (progress bars, the
// parking bar). A disabled image is not drawn and takes no pointer.
class Image : public Component {
    SK_TYPE(Image, Component)
public:
    Color color{1, 1, 1, 1};
    std::string sprite;  // empty: a plain colour
    FillMethod fillMethod = FillMethod::Horizontal;
    bool filled = false;  // false: drawn whole, whatever fillAmount says
    // Where the fill starts: 0 left / bottom / (radial) top, 1 the opposite
    // side; a radial fill runs clockwise unless fillClockwise is false.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool raycastTarget = true;
    // Above 0 (and not filled): the sprite is drawn in nine parts, each quarter
    // of it a corner `slice` reference pixels square and the middle stretched,
    // so one round sprite makes rounded panels and buttons of any size.
    float slice = 0;

    static void describe(TypeBuilder<Image>& t) {
        t.field("color", &Image::color);
        t.field("sprite", &Image::sprite);
        t.field("fillMethod", &Image::fillMethod);
        t.field("filled", &Image::filled);
        t.field("fillAmount", &Image::fillAmount_);
        t.field("fillOrigin", &Image::fillOrigin);
        t.field("fillClockwise", &Image::fillClockwise);
        t.field("raycastTarget", &Image::raycastTarget);
        t.field("slice", &Image::slice, FieldRange::atLeast(0));
    }
    float fillAmount() const { return fillAmount_; }
    // Held within 0 to 1 (NaN reads as 0).
    void setFillAmount(float f) { fillAmount_ = f > 0 ? (f < 1 ? f : 1) : 0; }
    // A scene file's value is brought into range too.
    void onCreate() override { setFillAmount(fillAmount_); }

private:
    float fillAmount_ = 1;
};

// A value between minValue and maxValue, shown as a bar filled from the left
// (the loading screen's progress). While interactable, pressing and dragging
// along it sets the value from the pointer's position.
class Slider : public Component {
    SK_TYPE(Slider, Component)
public:
    float minValue = 0;
    float maxValue = 1;
    bool interactable = true;
    // Each binding gets its own argument; one whose operation takes a float and
    // that names no argument gets the new value.
    Array<Binding> onValueChanged;

    static void describe(TypeBuilder<Slider>& t) {
        t.field("minValue", &Slider::minValue);
        t.field("maxValue", &Slider::maxValue);
        t.field("value", &Slider::value_);
        t.field("interactable", &Slider::interactable);
        t.field("onValueChanged", &Slider::onValueChanged);
        t.op("SetValue", &Slider::setValue);
    }
    float value() const { return value_; }
    // Held within [minValue, maxValue] (either way round; NaN is ignored);
    // fires onValueChanged at once when the value changes, whether or not the
    // slider is shown.
    void setValue(float v);
    // The value as a fraction of the range, 0 to 1 (what the bar shows).
    float normalizedValue() const;
    void onCreate() override;
    void onUiEvent(const UiEvent& e) override;

private:
    float clamped(float v) const;
    void fireChanged();
    float value_ = 0;
};

// Plays a clip. Headless runs are silent but keep the same state, so tests and
// bots can tell what would be heard; with an audio backend installed
// (audio_backend.h) the same calls reach the sound device.
class AudioSource : public Component {
    SK_TYPE(AudioSource, Component)
public:
    std::string clip;
    float volume = 1;
    // Playback speed: 2 plays an octave up in half the time. Scripts may
    // write it every frame (an engine note following the speed).
    float pitch = 1;
    bool loop = false;
    bool playOnEnable = false;

    static void describe(TypeBuilder<AudioSource>& t) {
        t.field("clip", &AudioSource::clip);
        t.field("volume", &AudioSource::volume, FieldRange::atLeast(0));
        t.field("pitch", &AudioSource::pitch, FieldRange::atLeast(0.25, 4));
        t.field("loop", &AudioSource::loop);
        t.field("playOnEnable", &AudioSource::playOnEnable);
        t.op("Play", &AudioSource::Play);
        t.op("Stop", &AudioSource::Stop);
    }
    // Plays from the start; does nothing while disabled or inactive.
    void Play();
    void Stop();
    // Playing since the last Play, until Stop, disabling or deactivating, or
    // the backend reporting the end of a clip that does not loop. Headless, a
    // clip that does not loop plays on until one of those.
    bool isPlaying() const { return playing_; }
    // Plays started so far (each Play that was heard counts).
    int playCount() const { return plays_; }
    // Called by the audio backend when a clip that does not loop has ended.
    void markFinished() { playing_ = false; }
    // Enabling or activating a source that plays on enable starts it.
    void onEnable() override;
    // Disabling, deactivating or destroying it stops it.
    void onDisable() override;

private:
    bool playing_ = false;
    int plays_ = 0;
};

}  // namespace sk
