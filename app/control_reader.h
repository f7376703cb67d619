#pragma once

#include <chrono>
#include <cstddef>

#include "dictation/ports/main_queue.h"

namespace velmora {

// How much of the input already waiting at start-up the reader takes before
// the start-up goes on, so that a stop line written before the tool started
// is acted on before `begin`. Both bounds keep input that never ends (a
// device, a flood) from holding the start-up.
struct ControlInputCatchUp {
    std::size_t maxBytes = 64 * 1024;
    std::chrono::milliseconds maxWait{100};
};

// Reads standard input on a thread of its own until the stop line or the end
// of input, then submits one stop request to the main queue and ends. Returns
// once the reader has taken what was already waiting on the input, within the
// catch-up bounds.
void startControlReader(MainQueue& queue, Work requestStop, const ControlInputCatchUp& catchUp = {});

}  // namespace velmora
