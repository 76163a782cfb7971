// 3D text.
#include "engine/visual/text_mesh.h"

#include <algorithm>

namespace sk {

TextMesh::TextMesh(const TextMesh& o)
    : Component(o),
      characterSize(o.characterSize),
      fontSize(o.fontSize),
      lineSpacing(o.lineSpacing),
      font(o.font),
      color(o.color),
      anchor(o.anchor),
      alignment(o.alignment) {
    // A copied clock is rewritten as often as the original: keep the room.
    text_.reserve(std::max(kReservedText, o.text_.capacity()));
    text_.assign(o.text_);
}

}  // namespace sk
