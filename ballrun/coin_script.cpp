#include "ballrun/coin_script.h"

#include <string>

#include "engine/physics/collider.h"

void CoinScript::describe(sk::TypeBuilder<CoinScript>& t) {
    t.field("coinstext", &CoinScript::coinstext).field("coinscore", &CoinScript::coinscore);
}

void CoinScript::triggerEnter(sk::Collider& other) {
    if (!other.object().compareTag("Player")) return;
    coinscore += 500;
    const std::string score = std::to_string(coinscore);
    coinstext->setText(score);
    sk::log().info(score);
    // Deactivated at once, so the ball's second collider finds nothing to enter.
    object().setActive(false);
}
