/*
 * Reads time from the steady clock, which wall-clock changes do not move.
 */
#pragma once

#include "dictation/ports/main_queue.h"

namespace velmora {

class SteadyMonotonicClock final : public MonotonicClock {
public:
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
};

}  // namespace velmora
