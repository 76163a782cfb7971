// Behaviours forward their delayed calls and sequences to the engine, which owns
// the schedules so that a scene load can cancel them all at once.
#include "engine/behaviour.h"

#include "engine/engine.h"

namespace sk {


void Behaviour::callLater(std::string_view operation, float delay) { engine().scheduleCall(*this, operation, delay, -1); }
void Behaviour::callRepeating(std::string_view operation, float delay, float interval) {
    engine().scheduleCall(*this, operation, delay, interval);
}
void Behaviour::cancelCall(std::string_view operation) { engine().cancelCalls(*this, operation); }
void Behaviour::cancelAllCalls() { engine().cancelCalls(*this, {}); }
bool Behaviour::isCallPending(std::string_view operation) const { return engine().isCallPending(*this, operation); }
void Behaviour::startSequence(Sequence seq) { engine().startSequence(*this, std::move(seq)); }
void Behaviour::stopAllSequences() { engine().stopSequences(*this); }

}  // namespace sk
