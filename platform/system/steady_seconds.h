#pragma once

#include <chrono>

namespace velmora {

// Seconds on the steady clock, for measuring how long work takes.
inline double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace velmora
