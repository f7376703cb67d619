#pragma once

#include <pulse/thread-mainloop.h>

namespace velmora {

// Holds the mainloop lock for a scope. On the mainloop thread itself (inside
// a callback) the lock is already held, and taking it again would abort.
// Without a loop (it could not be started) there is nothing to lock.
class PulseLoopLock {
public:
    explicit PulseLoopLock(pa_threaded_mainloop* loop)
        : loop_(loop && !pa_threaded_mainloop_in_thread(loop) ? loop : nullptr) {
        if (loop_) pa_threaded_mainloop_lock(loop_);
    }
    ~PulseLoopLock() {
        if (loop_) pa_threaded_mainloop_unlock(loop_);
    }
    PulseLoopLock(const PulseLoopLock&) = delete;
    PulseLoopLock& operator=(const PulseLoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

}  // namespace velmora
