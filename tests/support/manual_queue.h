#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "dictation/ports/main_queue.h"

namespace velmora::testing {

// A main queue whose clocks the test moves: work runs only inside run() and
// advance(), in deadline order and, for equal deadlines, in submission order.
// It is also the monotonic clock, so elapsed times follow the same virtual time.
class ManualQueue final : public MainQueue, public MonotonicClock {
public:
    void async(Work work) override { schedule(now_, std::move(work)); }
    void asyncAfter(MonotonicDuration delay, Work work) override { schedule(now_ + delay, std::move(work)); }
    std::unique_ptr<RepeatingTimer> startRepeatingTimer(MonotonicDuration first, MonotonicDuration interval,
                                                        Work tick) override;

    bool isCurrent() override { return running_; }

    std::chrono::steady_clock::time_point now() override { return clockEpoch + now_; }

    // Runs everything that is due now, including work that it submits.
    void run() { advance(MonotonicDuration::zero()); }
    // Moves time forward, running each item at its own deadline.
    void advance(MonotonicDuration duration);
    template <class Rep, class Period>
    void advance(std::chrono::duration<Rep, Period> duration) {
        advance(std::chrono::duration_cast<MonotonicDuration>(duration));
    }
    MonotonicDuration elapsed() const { return now_; }

    // The machine's wall clock beside it, which a time server or the user
    // may step while the monotonic clock runs on untouched.
    std::chrono::system_clock::time_point wallClock() const { return wallEpoch + wallStep_ + now_; }
    void stepWallClock(std::chrono::system_clock::duration step) { wallStep_ += step; }

    static inline const std::chrono::steady_clock::time_point clockEpoch =
        std::chrono::steady_clock::time_point(std::chrono::hours(24 * 365 * 50));
    static inline const std::chrono::system_clock::time_point wallEpoch =
        std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 57));

private:
    void schedule(MonotonicDuration deadline, Work work) { pending_.emplace(Key{deadline, next_++}, std::move(work)); }

    using Key = std::pair<MonotonicDuration, std::uint64_t>;
    std::map<Key, Work> pending_;
    MonotonicDuration now_{};
    std::chrono::system_clock::duration wallStep_{};
    bool running_ = false;
    std::uint64_t next_ = 0;
};

}  // namespace velmora::testing
