// Sliders and audio sources (labels and images are plain data).
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/registry.h"
#include "engine/ui/audio_backend.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_rect.h"

namespace sk {

// ---- Slider ---------------------------------------------------------------------------

float Slider::clamped(float v) const {
    float lo = std::min(minValue, maxValue);
    float hi = std::max(minValue, maxValue);
    return std::clamp(v, lo, hi);
}

void Slider::setValue(float v) {
    if (std::isnan(v)) return;
    float next = clamped(v);
    if (next == value_) return;
    value_ = next;
    fireChanged();
}

float Slider::normalizedValue() const {
    float range = maxValue - minValue;
    if (range == 0) return 0;
    return std::clamp((value_ - minValue) / range, 0.0f, 1.0f);
}

void Slider::onCreate() {
    // A scene file may hold a value outside the range; bring it in silently,
    // as nothing has been told the old one.
    if (std::isnan(value_)) value_ = minValue;
    value_ = clamped(value_);
}

void Slider::onUiEvent(const UiEvent& e) {
    if (e.kind != UiEvent::PointerDown && e.kind != UiEvent::PointerDrag) return;
    if (!interactable || !isActiveAndEnabled()) return;
    UiRect* rect = get<UiRect>();
    Vec2 at;
    if (!rect || !rect->normalizedPoint(e.position, at)) return;
    setValue(minValue + (maxValue - minValue) * std::clamp(at.x, 0.0f, 1.0f));
}

void Slider::fireChanged() {
    // Walk by index: a handler may change this list or destroy the slider.
    for (size_t i = 0; i < onValueChanged.size(); ++i) {
        const Binding& b = onValueChanged.at(i);
        if (b.arg.kind == ArgKind::None) {
            // A float operation with no argument of its own takes the value.
            SceneObject* o = b.target.get();
            const TypeInfo* t = o ? TypeRegistry::global().find(b.type) : nullptr;
            Component* c = t ? o->getByType(*t) : nullptr;
            const OpInfo* op = c ? c->type().findOp(b.operation) : nullptr;
            if (op && op->arg == ArgKind::Float) {
                c->call(b.operation, OpArg::ofFloat(value_));
                continue;
            }
        }
        b.fire();  // also reports a missing target, component or operation
    }
}

// ---- AudioSource ------------------------------------------------------------------------

void AudioSource::Play() {
    if (!isActiveAndEnabled()) return;
    playing_ = true;
    ++plays_;
    if (AudioBackend* backend = uiLayer(engine()).audioBackend()) backend->play(*this);
}

void AudioSource::Stop() {
    if (!playing_) return;
    playing_ = false;
    if (hasObject())
        if (AudioBackend* backend = uiLayer(engine()).audioBackend()) backend->stop(*this);
}

void AudioSource::onEnable() {
    if (playOnEnable) Play();
}

void AudioSource::onDisable() { Stop(); }

}  // namespace sk
