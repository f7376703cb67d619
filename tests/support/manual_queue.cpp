/*
 * Implements the repeating timer and the virtual clock of the queue. Both work on the same ordered
 * map of pending items: a timer is just an item that submits its successor, and advance() takes
 * items from the front until the next one lies beyond the target.
 */
#include "tests/support/manual_queue.h"

#include "tests/support/child_run.h"

namespace velmora::testing {
namespace {

class ManualTimer final : public RepeatingTimer {
public:
    // The flag is shared with the scheduled ticks. Destroying the timer does not set it, so only
    // cancel() ends the ticking.
    explicit ManualTimer(std::shared_ptr<bool> cancelled) : cancelled_(std::move(cancelled)) {}
    void cancel() override {
        noteCall("timer.cancel");
        *cancelled_ = true;
    }

private:
    std::shared_ptr<bool> cancelled_;
};

}  // namespace

std::unique_ptr<RepeatingTimer> ManualQueue::startRepeatingTimer(MonotonicDuration first, MonotonicDuration interval,
                                                                 Work tick) {
    auto cancelled = std::make_shared<bool>(false);
    // Each tick schedules the next one at the previous deadline plus the interval.
    auto fire = std::make_shared<std::function<void(MonotonicDuration)>>();
    *fire = [this, cancelled, interval, tick = std::move(tick), weakFire = std::weak_ptr(fire)](
                MonotonicDuration deadline) {
        if (*cancelled) return;
        // The function holds itself weakly, since a strong reference would be a cycle that never
        // frees it. The pending item owns it between ticks.
        auto self = weakFire.lock();
        // Submitted before tick() runs, so a cancel() inside the tick leaves one item behind,
        // which returns at the check above. With first 100 ms and interval 50 ms the deadlines are
        // 100, 150 and 200 ms.
        schedule(deadline + interval, [self, deadline, interval] { (*self)(deadline + interval); });
        tick();
    };
    schedule(now_ + first, [fire, deadline = now_ + first] { (*fire)(deadline); });
    return std::make_unique<ManualTimer>(cancelled);
}

void ManualQueue::advance(MonotonicDuration duration) {
    const MonotonicDuration target = now_ + duration;
    while (!pending_.empty() && pending_.begin()->first.first <= target) {
        // Taken out of the map before it runs, because the work may add items of its own.
        auto item = pending_.extract(pending_.begin());
        if (item.key().first > now_) now_ = item.key().first;
        // Restored rather than cleared, so that work which itself calls run() still counts as on
        // the queue afterwards.
        const bool outer = running_;
        running_ = true;
        item.mapped()();
        running_ = outer;
    }
    now_ = target;
}

}  // namespace velmora::testing
