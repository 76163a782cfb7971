// Layout of UI elements on the reference canvas.
//
// Coordinates are reference pixels on a canvas 720 high (1280 wide at 16:9,
// wider when the window is wider; see UiLayer). The origin is the bottom-left
// corner of the screen and y points up, so "the bottom 50 pixels" is
// y in [0, 50) and a positive rotation about Z turns an element
// counter-clockwise on the screen.
//
// A UiRect places its object's rectangle inside the rectangle of the nearest
// ancestor that has a UiRect, or inside the canvas at a root:
//   - anchorMin / anchorMax pick a sub-rectangle of the parent, as fractions
//     of its size (equal anchors pin a point; different ones stretch);
//   - sizeDelta is added to the anchors' extent to give the size, so with point
//     anchors it is the size itself;
//   - pivot is the point of the element, as a fraction of its size, that sits
//     at the anchors' reference point (the anchor box interpolated by the
//     pivot) plus anchoredPosition.
// The object's transform adds its rotation and its x/y scale about the pivot,
// and those of its UiRect ancestors; the transform's position plays no part
// (anchoredPosition is the element's position).
#pragma once

#include <array>

#include "engine/engine.h"

namespace sk {

// An axis-aligned rectangle in reference pixels. Points on the min edges are
// inside and points on the max edges are not, so elements that touch never
// both take the same touch.
struct Rect {
    Vec2 min{0};
    Vec2 max{0};

    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
    bool operator==(const Rect&) const = default;
};

// Where an element sits: a point p of its own rectangle (relative to its pivot,
// unrotated) lands on the canvas at origin + axisX * p.x + axisY * p.y.
struct UiPlacement {
    Vec2 origin{0};
    Vec2 axisX{1, 0};
    Vec2 axisY{0, 1};
    Rect local;  // the element's rectangle relative to its pivot

    Vec2 toCanvas(Vec2 p) const { return origin + axisX * p.x + axisY * p.y; }
    // The canvas point in the element's own (pivot-relative) frame; false if the
    // element is squashed flat (a zero scale) and no point maps back.
    bool toLocal(Vec2 canvasPoint, Vec2& out) const;
};

class UiRect : public Component {
    SK_TYPE(UiRect, Component)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0};
    Vec2 sizeDelta{100, 100};

    static void describe(TypeBuilder<UiRect>& t) {
        t.field("anchorMin", &UiRect::anchorMin);
        t.field("anchorMax", &UiRect::anchorMax);
        t.field("pivot", &UiRect::pivot);
        t.field("anchoredPosition", &UiRect::anchoredPosition);
        t.field("sizeDelta", &UiRect::sizeDelta);
    }

    // Point anchors at `anchor` with the given size, pivot and position (scripts
    // and tests building layouts in code).
    void setPoint(Vec2 anchor, Vec2 size, Vec2 position = Vec2(0), Vec2 pivotAt = Vec2(0.5f));
    // Stretched over the parent from anchorMin to anchorMax, with the edges
    // moved in by `insetMin` (left, bottom) and `insetMax` (right, top).
    void setStretch(Vec2 from, Vec2 to, Vec2 insetMin = Vec2(0), Vec2 insetMax = Vec2(0));

    // Where the element sits on the canvas (what the renderer draws through).
    UiPlacement placement() const;
    // Bounds of the element on the canvas; the exact rectangle when neither it
    // nor its UiRect ancestors are rotated.
    Rect screenRect() const;
    // The four corners on the canvas: bottom-left, bottom-right, top-right,
    // top-left (counter-clockwise), rotated and scaled with the element.
    std::array<Vec2, 4> corners() const;
    Vec2 center() const;  // the centre of the element's rectangle on the canvas
    // Whether a canvas point lies on the element (honouring rotation and scale).
    bool contains(Vec2 canvasPoint) const;
    // A canvas point as fractions of the element's rectangle: (0, 0) at its
    // bottom-left corner, (1, 1) at its top-right; false if it is squashed flat.
    bool normalizedPoint(Vec2 canvasPoint, Vec2& out) const;
    // Sets anchoredPosition so that the pivot lands on a canvas point.
    void setCanvasPosition(Vec2 canvasPoint);

    // The nearest ancestor's UiRect (not this one), or nullptr at a root.
    UiRect* parentRect() const;
};

// The same computations against an explicit canvas size, for the UI layer's
// hit tests and the renderer (which already know it).
UiPlacement placementOf(const UiRect& rect, Vec2 canvasSize);

}  // namespace sk
