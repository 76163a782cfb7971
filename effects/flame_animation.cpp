#include "effects/flame_animation.h"

void FlameAnimation::describe(sk::TypeBuilder<FlameAnimation>& t) {
    t.field("flame1", &FlameAnimation::flame1)
        .field("flame2", &FlameAnimation::flame2)
        .field("flame3", &FlameAnimation::flame3)
        .field("flame4", &FlameAnimation::flame4)
        .field("Flame", &FlameAnimation::Flame)
        .field("time", &FlameAnimation::time);
}

void FlameAnimation::onFirstFrame() {
    time = kStepTime;
    startSequence(play());
}

// The image's sprite storage grows to the longest name once; after the first
// run showing a frame copies into it without allocating.
void FlameAnimation::show(const std::string& sprite) { Flame->sprite.assign(sprite); }

sk::Sequence FlameAnimation::play() {
    for (;;) {
        co_await sk::waitSeconds(time);
        Flame->setEnabled(true);
        show(flame1);
        co_await sk::waitSeconds(time);
        show(flame2);
        co_await sk::waitSeconds(time);
        show(flame3);
        co_await sk::waitSeconds(time);
        show(flame4);
        co_await sk::waitSeconds(time);
        Flame->setEnabled(false);
    }
}
