#pragma once

#include <pulse/thread-mainloop.h>

#include <cassert>

namespace velmora {

// Holds the mainloop lock for a scope, and knows which loop's lock the
// current thread holds. On the mainloop thread itself (inside a callback) the
// lock is already held, and taking it again would abort. Without a loop (it
// could not be started) there is nothing to lock.
class PulseLoopLock {
public:
    explicit PulseLoopLock(pa_threaded_mainloop* loop)
        : loop_(loop && !pa_threaded_mainloop_in_thread(loop) ? loop : nullptr), outer_(held_) {
        if (!loop_) return;
        pa_threaded_mainloop_lock(loop_);
        held_ = loop_;
    }
    ~PulseLoopLock() {
        if (!loop_) return;
        held_ = outer_;
        pa_threaded_mainloop_unlock(loop_);
    }
    PulseLoopLock(const PulseLoopLock&) = delete;
    PulseLoopLock& operator=(const PulseLoopLock&) = delete;

    // Whether the current thread holds the lock of `loop`: in a PulseLoopLock's
    // scope, or on the loop's own thread, whose callbacks run with it held.
    static bool isHeld(pa_threaded_mainloop* loop) {
        return !loop || held_ == loop || pa_threaded_mainloop_in_thread(loop);
    }

private:
    // The loop whose lock this thread took last and still holds.
    static inline thread_local pa_threaded_mainloop* held_ = nullptr;

    pa_threaded_mainloop* loop_;
    pa_threaded_mainloop* outer_;
};

// For the methods whose contract is "needs the loop lock".
inline void assertLoopLockHeld([[maybe_unused]] pa_threaded_mainloop* loop) {
    assert(PulseLoopLock::isHeld(loop));
}

}  // namespace velmora
