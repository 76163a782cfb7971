// 3D text: a line (or lines) of text standing in the world, such as a level's
// time-trial clock. Scripts rewrite it every frame, so setText reuses the
// storage it has: no allocation while the new text fits.
#pragma once

#include <string>
#include <string_view>

#include "engine/component.h"

namespace sk {

// Which point of the text's box sits on the object's position.
enum class TextAnchor : int {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
template <>
inline constexpr int enumCount<TextAnchor> = 9;

enum class TextAlignment : int { Left, Center, Right };
template <>
inline constexpr int enumCount<TextAlignment> = 3;

class TextMesh : public Component {
    SK_TYPE(TextMesh, Component)
public:
    // Room kept for the text from creation, so short numbers never reallocate.
    static constexpr size_t kReservedText = 32;

    float characterSize = 1;  // metres per line at font size 0 (the font's own)
    int fontSize = 0;
    float lineSpacing = 1;
    std::string font;  // font asset; empty: the default
    Color color{1, 1, 1, 1};
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;

    TextMesh() { text_.reserve(kReservedText); }
    TextMesh(const TextMesh& o);

    static void describe(TypeBuilder<TextMesh>& t) {
        t.field("text", &TextMesh::text_);
        t.field("characterSize", &TextMesh::characterSize, FieldRange::above(0));
        t.field("fontSize", &TextMesh::fontSize, FieldRange::atLeast(0, 1000));
        t.field("lineSpacing", &TextMesh::lineSpacing);
        t.field("font", &TextMesh::font);
        t.field("color", &TextMesh::color);
        t.field("anchor", &TextMesh::anchor);
        t.field("alignment", &TextMesh::alignment);
    }

    const std::string& text() const { return text_; }
    void setText(std::string_view s) { text_.assign(s.data(), s.size()); }
    bool isDrawn() const { return isActiveAndEnabled(); }

private:
    std::string text_;
};

}  // namespace sk
