// Rectangle layout on the reference canvas.
#include "engine/ui/ui_rect.h"

#include <cmath>

#include "engine/ui/ui_layer.h"
#include "ui_geometry.h"

namespace sk {

bool UiPlacement::toLocal(Vec2 p, Vec2& out) const {
    float det = axisX.x * axisY.y - axisY.x * axisX.y;
    if (!(std::fabs(det) > 1e-12f)) return false;
    Vec2 d = p - origin;
    out.x = (d.x * axisY.y - axisY.x * d.y) / det;
    out.y = (axisX.x * d.y - d.x * axisX.y) / det;
    return true;
}

UiPlacement canvasPlacement(Vec2 canvasSize) {
    UiPlacement p;
    p.local = Rect{Vec2(0), canvasSize};
    return p;
}

UiPlacement placeIn(const UiPlacement& parent, const UiRect& r) {
    const Rect& pr = parent.local;
    Vec2 anchorLo = pr.min + r.anchorMin * pr.size();
    Vec2 anchorHi = pr.min + r.anchorMax * pr.size();
    Vec2 size = (anchorHi - anchorLo) + r.sizeDelta;
    Vec2 pivotInParent = anchorLo + (anchorHi - anchorLo) * r.pivot + r.anchoredPosition;

    // The object's rotation and scale, seen from the screen: the x and y axes
    // of its local frame projected on the canvas plane (a tilt about X or Y
    // foreshortens it, as an orthographic view would).
    // A rect not yet on an object has no transform.
    Vec2 ownX{1, 0}, ownY{0, 1};
    if (r.hasObject()) {
        const Transform& t = r.object().transform();
        glm::mat3 m = glm::mat3_cast(t.localRotation());
        Vec3 s = t.localScale();
        ownX = Vec2(m[0]) * s.x;
        ownY = Vec2(m[1]) * s.y;
    }

    UiPlacement p;
    p.origin = parent.toCanvas(pivotInParent);
    p.axisX = parent.axisX * ownX.x + parent.axisY * ownX.y;
    p.axisY = parent.axisX * ownY.x + parent.axisY * ownY.y;
    p.local.min = -r.pivot * size;
    p.local.max = p.local.min + size;
    return p;
}

std::array<Vec2, 4> cornersOf(const UiPlacement& p) {
    const Rect& l = p.local;
    return {p.toCanvas(l.min), p.toCanvas(Vec2(l.max.x, l.min.y)), p.toCanvas(l.max),
            p.toCanvas(Vec2(l.min.x, l.max.y))};
}

bool placementContains(const UiPlacement& p, Vec2 point) {
    Vec2 local;
    return p.toLocal(point, local) && p.local.contains(local);
}

namespace {

Vec2 canvasOf(const UiRect& r) {
    if (!r.hasObject()) return Vec2(UiLayer::kReferenceWidth, UiLayer::kReferenceHeight);
    return uiLayer(r.engine()).canvasSize();
}

// The chain is short (a canvas, a panel, a control), so placing from the root
// down on each query costs less than keeping caches in step with transforms.
UiPlacement placeFromRoot(const UiRect& r, Vec2 canvas) {
    UiRect* parent = r.parentRect();
    UiPlacement base = parent ? placeFromRoot(*parent, canvas) : canvasPlacement(canvas);
    return placeIn(base, r);
}

}  // namespace

UiPlacement placementOf(const UiRect& rect, Vec2 canvasSize) { return placeFromRoot(rect, canvasSize); }

UiRect* UiRect::parentRect() const {
    if (!hasObject()) return nullptr;
    for (SceneObject* o = object().parent(); o; o = o->parent())
        if (UiRect* r = o->get<UiRect>()) return r;
    return nullptr;
}

void UiRect::setPoint(Vec2 anchor, Vec2 size, Vec2 position, Vec2 pivotAt) {
    anchorMin = anchorMax = anchor;
    sizeDelta = size;
    anchoredPosition = position;
    pivot = pivotAt;
}

void UiRect::setStretch(Vec2 from, Vec2 to, Vec2 insetMin, Vec2 insetMax) {
    anchorMin = from;
    anchorMax = to;
    // With stretched anchors the size is the anchor box plus sizeDelta and the
    // pivot sits at the box's pivot point plus anchoredPosition; the insets
    // move the edges in, so the box shrinks and its pivot point shifts.
    sizeDelta = -(insetMin + insetMax);
    anchoredPosition = insetMin * (Vec2(1) - pivot) - insetMax * pivot;
}

UiPlacement UiRect::placement() const { return placementOf(*this, canvasOf(*this)); }

Rect UiRect::screenRect() const {
    auto c = corners();
    Rect r{c[0], c[0]};
    for (const Vec2& v : c) {
        r.min = glm::min(r.min, v);
        r.max = glm::max(r.max, v);
    }
    return r;
}

std::array<Vec2, 4> UiRect::corners() const { return cornersOf(placement()); }

Vec2 UiRect::center() const {
    UiPlacement p = placement();
    return p.toCanvas(p.local.center());
}

bool UiRect::contains(Vec2 canvasPoint) const { return placementContains(placement(), canvasPoint); }

bool UiRect::normalizedPoint(Vec2 canvasPoint, Vec2& out) const {
    UiPlacement p = placement();
    Vec2 local;
    if (!p.toLocal(canvasPoint, local)) return false;
    Vec2 size = p.local.size();
    out.x = size.x != 0 ? (local.x - p.local.min.x) / size.x : 0;
    out.y = size.y != 0 ? (local.y - p.local.min.y) / size.y : 0;
    return true;
}

void UiRect::setCanvasPosition(Vec2 canvasPoint) {
    UiRect* parent = parentRect();
    Vec2 canvas = canvasOf(*this);
    UiPlacement base = parent ? placementOf(*parent, canvas) : canvasPlacement(canvas);
    Vec2 inParent;
    if (!base.toLocal(canvasPoint, inParent)) return;
    const Rect& pr = base.local;
    Vec2 lo = pr.min + anchorMin * pr.size();
    Vec2 hi = pr.min + anchorMax * pr.size();
    anchoredPosition = inParent - (lo + (hi - lo) * pivot);
}

}  // namespace sk
