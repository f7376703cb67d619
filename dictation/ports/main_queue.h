#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

using Work = std::function<void()>;
using MonotonicDuration = std::chrono::steady_clock::duration;

class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    // No tick runs after this returns.
    virtual void cancel() = 0;
};

// The one serial queue served by the main thread: work runs one item at a
// time, in submission order.
class MainQueue {
public:
    virtual ~MainQueue() = default;
    // From any thread.
    virtual void async(Work work) = 0;
    // Runs `work` no earlier than `delay` from now, on the monotonic clock.
    virtual void asyncAfter(MonotonicDuration delay, Work work) = 0;
    // Ticks first after `first`, then every `interval`, until cancelled.
    virtual std::unique_ptr<RepeatingTimer> startRepeatingTimer(MonotonicDuration first, MonotonicDuration interval,
                                                                Work tick) = 0;
    // Whether the caller is queue work, on the thread that serves the queue.
    virtual bool isCurrent() = 0;
};

// Monotonic time, the clock a pause is timed on: a step of the wall clock
// (a time server after a laptop wakes, a manual change) never moves it.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
};

}  // namespace velmora
