/*
 * Polls for a pause in speech: a repeating timer compares the clock with `lastChange`, and
 * `silenceSent` holds back repeats until it is reset.
 */
#include "dictation/dictation.h"
#include "events/emit.h"
#include "events/records.h"

namespace velmora {
namespace {

constexpr auto firstCheck = std::chrono::milliseconds(250);
constexpr auto checkInterval = std::chrono::milliseconds(250);
constexpr double silenceThresholdSeconds = 2.0;

}  // namespace

void Dictation::startSilenceTimer() {
    // The run owns the timer, so a strong pointer here would form a cycle.
    timer = platform.mainQueue.startRepeatingTimer(firstCheck, checkInterval, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->checkSilence();
    });
}

void Dictation::checkSilence() {
    assertOnMainQueue();
    if (stopping || silenceSent || text.empty()) return;
    const std::chrono::duration<double> elapsed = platform.clock.now() - lastChange;
    // With a check every 250 ms, the record comes roughly 2.0 to 2.25 seconds after the last
    // change.
    if (elapsed.count() < silenceThresholdSeconds) return;
    silenceSent = true;
    emit(records::silence());
}

}  // namespace velmora
