/*
 * Walks the scene depth first and turns UI elements into textured quads and triangles in a
 * UiBatch. collect() stores the canvas size and clears the sky, then visit() goes down each active
 * root, adding an element's image, slider and text before its children so that those land on top.
 * The geometry functions work in the element's local rectangle and leave the move to canvas space
 * to UiPlacement. An image or texture is set on the batch before the geometry that uses it.
 */
#include "canvas_pass.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/button.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"

namespace sk::gfx {

namespace {

// The pressed and unavailable looks of a button's own image.
constexpr float kPressedTint = 0.72f;
constexpr float kDisabledTint = 0.6f;

Color tinted(Color c, float k) { return Color{c.r * k, c.g * k, c.b * k, c.a}; }

void placedQuad(UiBatch& batch, const UiPlacement& place, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, const Color& c) {
    const Vec2 a = place.toCanvas(lo), b = place.toCanvas(Vec2(hi.x, lo.y));
    const Vec2 d = place.toCanvas(hi), e = place.toCanvas(Vec2(lo.x, hi.y));
    const Vec3 p[4] = {{a, 0}, {b, 0}, {d, 0}, {e, 0}};
    const Vec2 uv[4] = {uvLo, {uvHi.x, uvLo.y}, uvHi, {uvLo.x, uvHi.y}};
    batch.quad(p, uv, c, UiBatch::kImage);
}

}  // namespace

// A partial horizontal or vertical fill cuts the rectangle and its uv by the same share, so the
// sprite is revealed rather than squeezed.
void addImageGeometry(UiBatch& batch, const UiPlacement& place, const Color& color, bool filled, int method,
                      float amount, int origin, bool clockwise) {
    const Rect& r = place.local;
    if (!filled || amount >= 1.0f) {
        placedQuad(batch, place, r.min, r.max, Vec2(0), Vec2(1), color);
        return;
    }
    if (amount <= 0) return;
    if (method == static_cast<int>(FillMethod::Horizontal) || method == static_cast<int>(FillMethod::Vertical)) {
        const int axis = method == static_cast<int>(FillMethod::Horizontal) ? 0 : 1;
        Vec2 lo = r.min, hi = r.max, uvLo(0), uvHi(1);
        // On a rectangle from 0 to 200 with amount 0.25, origin 0 keeps 0 to 50 with uv 0 to 0.25;
        // any other origin keeps 150 to 200 with uv 0.75 to 1.
        const float cut = r.min[axis] + (r.max[axis] - r.min[axis]) * (origin == 0 ? amount : 1 - amount);
        if (origin == 0) {
            hi[axis] = cut;
            uvHi[axis] = amount;
        } else {
            lo[axis] = cut;
            uvLo[axis] = 1 - amount;
        }
        placedQuad(batch, place, lo, hi, uvLo, uvHi, color);
        return;
    }
    // Radial: a pie from the centre, starting at the top (origin 0, as Image
    // says), the bottom (1, the opposite side), the right (2) or the left (3),
    // running clockwise unless told otherwise. Angles are measured clockwise
    // from the top on the element's square, so the pie's edge runs exactly
    // along the sides and through the corners.
    const float starts[4] = {0, 180, 90, 270};
    const float start = starts[std::clamp(origin, 0, 3)];
    const float sweep = amount * 360.0f * (clockwise ? 1.0f : -1.0f);
    const Vec2 centre = r.center(), half = r.size() * 0.5f;
    auto edgePoint = [&](float deg) {
        float rad = deg * kDeg2Rad;
        Vec2 d(std::sin(rad), std::cos(rad));
        // Dividing by the larger component pushes the point from the circle out to the square: 30
        // degrees gives (0.5, 0.87), then about (0.58, 1).
        d /= std::max(std::fabs(d.x), std::fabs(d.y));
        return d;  // on the unit square's boundary
    };
    auto emit = [&](Vec2 a, Vec2 b) {
        const Vec2 pts[3] = {Vec2(0), a, b};
        Vec3 p[3];
        Vec2 uv[3];
        for (int i = 0; i < 3; ++i) {
            p[i] = Vec3(place.toCanvas(centre + pts[i] * half), 0);
            uv[i] = pts[i] * 0.5f + 0.5f;
        }
        batch.triangle(p, uv, color, UiBatch::kImage);
    };
    float a = start;
    const float end = start + sweep;
    const float dir = sweep > 0 ? 1.0f : -1.0f;
    // Each step stops at a corner so that no triangle cuts across it. Clockwise from 0 to 90
    // degrees this emits 0 to 45, then 45 to 90. The small tolerances keep rounding from adding a
    // sliver at the end or finding the corner just reached again.
    while ((end - a) * dir > 1e-4f) {
        // The next corner (45, 135, ... degrees) or the end, whichever comes first.
        float next = dir > 0 ? 45.0f + 90.0f * std::floor((a - 45.0f) / 90.0f + 1e-4f) + 90.0f
                             : 45.0f + 90.0f * std::ceil((a - 45.0f) / 90.0f - 1e-4f) - 90.0f;
        if ((next - end) * dir > 0) next = end;
        emit(edgePoint(a), edgePoint(next));
        a = next;
    }
}

void addSlicedGeometry(UiBatch& batch, const UiPlacement& place, const Color& color, float corner) {
    const Rect& r = place.local;
    // For a 100 by 20 rectangle and corner 16, c is held to 10, the two inner lines of ys meet and
    // the middle row is skipped below as empty.
    const float c = std::min(corner, 0.5f * std::min(r.width(), r.height()));
    const float xs[4] = {r.min.x, r.min.x + c, r.max.x - c, r.max.x};
    const float ys[4] = {r.min.y, r.min.y + c, r.max.y - c, r.max.y};
    // Both inner cuts sit at 0.5, so the edges stretch the sprite's middle lines and the centre
    // cell its middle point.
    const float uv[4] = {0, 0.5f, 0.5f, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            placedQuad(batch, place, Vec2(xs[i], ys[j]), Vec2(xs[i + 1], ys[j + 1]), Vec2(uv[i], uv[j]),
                       Vec2(uv[i + 1], uv[j + 1]), color);
        }
}

// sky_ must be cleared here because visit() fills it only while it is null; otherwise last frame's
// pointer would be returned, even for a sky since removed. The result is null when no enabled sky
// is found.
Sky* CanvasPass::collect(Engine& engine, UiBatch& batch, TextureCache& textures) {
    canvas_ = engine.ui().canvasSize();
    sky_ = nullptr;
    for (const auto& root : engine.roots())
        if (root->activeInHierarchy() && !root->isDestroyed()) visit(*root, batch, textures);
    return sky_;
}

// An object without a UiRect draws nothing, but its children are still visited. The caller checks
// that the object is active and not destroyed, so a hidden parent hides its whole subtree.
void CanvasPass::visit(SceneObject& o, UiBatch& batch, TextureCache& textures) {
    // One look at the components for both the element and the sky.
    const TypeInfo& rectType = typeOf<UiRect>();
    const TypeInfo& skyType = typeOf<Sky>();
    UiRect* rect = nullptr;
    for (const auto& c : o.components()) {
        const TypeInfo& t = c->type();
        if (!rect && !c->isDestroyed() && t.isA(rectType)) rect = static_cast<UiRect*>(c.get());
        if (!sky_ && t.isA(skyType) && c->isActiveAndEnabled()) sky_ = static_cast<Sky*>(c.get());
    }
    if (rect) {
        const UiPlacement place = placementOf(*rect, canvas_);
        Button* button = o.get<Button>();
        float tint = 1;
        // Unavailable wins over pressed. The tint reaches only the image; slider and label colours
        // ignore it.
        if (button && button->enabled()) tint = !button->interactable ? kDisabledTint : button->isPressed() ? kPressedTint : 1;
        Image* image = o.get<Image>();
        if (image && image->enabled()) {
            const GLuint sprite = textures.get(image->sprite);
            const TextureCache::Size texels = textures.size(sprite);
            batch.setImage(sprite, texels.width, texels.height, texels.inkMin, texels.inkMax, texels.coreMin, texels.coreMax,
                           texels.coreColor, texels.cornerCut);
            if (image->slice > 0 && !image->filled)
                addSlicedGeometry(batch, place, tinted(image->color, tint), image->slice);
            else
                addImageGeometry(batch, place, tinted(image->color, tint), image->filled, static_cast<int>(image->fillMethod),
                             image->fillAmount(), image->fillOrigin, image->fillClockwise);
        }
        if (Slider* slider = o.get<Slider>(); slider && slider->enabled()) {
            batch.setTexture(textures.white());
            const Rect& r = place.local;
            const float h = r.height();
            // The track is the middle 40 percent of the height: an element 20 high, starting at 0,
            // gives 6 to 14.
            const Rect track{Vec2(r.min.x, r.min.y + h * 0.3f), Vec2(r.max.x, r.max.y - h * 0.3f)};
            // An enabled image on the same object stands in for the dark track.
            if (!image || !image->enabled()) {
                UiPlacement tp = place;
                tp.local = track;
                addImageGeometry(batch, tp, Color{0.12f, 0.12f, 0.15f, 0.85f}, false, 0, 1, 0, true);
            }
            UiPlacement fp = place;
            fp.local = track;
            addImageGeometry(batch, fp, Color{0.35f, 0.75f, 1.0f, slider->interactable ? 1.0f : 0.8f}, true, 0,
                             slider->normalizedValue(), 0, true);
            if (slider->interactable) {
                const float x = track.min.x + track.width() * slider->normalizedValue();
                UiPlacement kp = place;
                // The knob is half as wide as the element is tall and centred on the value, so at
                // 0 it sticks out a quarter of the height past the track's end.
                kp.local = Rect{Vec2(x - h * 0.25f, r.min.y), Vec2(x + h * 0.25f, r.max.y)};
                addImageGeometry(batch, kp, Color{0.95f, 0.95f, 0.97f, 1}, false, 0, 1, 0, true);
            }
        }
        if (TextLabel* label = o.get<TextLabel>(); label && label->enabled() && !label->text.empty())
            batch.textPlaced(label->text, place, label->fontSize, label->color, label->alignment);
    }
    for (size_t i = 0; i < o.childCount(); ++i) {
        SceneObject& c = o.child(i);
        if (c.activeSelf() && !c.isDestroyed()) visit(c, batch, textures);
    }
}

}  // namespace sk::gfx
