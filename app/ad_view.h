// The advert layer on screen: the banner strip and the full-screen adverts,
// drawn above every scene from what the advert service holds.
#pragma once

#include "engine/window/renderer.h"

namespace skapp {

class AdView final : public sk::Overlay {
public:
    void draw(sk::UiPainter& painter) override;
};

}  // namespace skapp
