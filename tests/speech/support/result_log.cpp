/*
 * Collects handler calls, possibly made on another thread, in a state shared through one mutex and
 * condition variable. The handler appends and notifies, and the waits search the calls gathered so
 * far.
 */
#include "tests/speech/support/result_log.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>

namespace velmora::testing {

struct ResultLog::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Call> calls;

    template <typename Predicate>
    bool waitFor(std::chrono::seconds timeout, Predicate predicate) {
        std::unique_lock lock(mutex);
        // The predicate is tested before sleeping too, so a call that came before the wait still
        // counts.
        return changed.wait_for(lock, timeout, [&] { return std::any_of(calls.begin(), calls.end(), predicate); });
    }
};

ResultLog::ResultLog() : state_(std::make_shared<State>()) {}

RecognitionHandler ResultLog::handler() const {
    // The handler holds its own share of the state, which keeps it alive after the log is gone.
    return [state = state_](std::optional<RecognitionResult> result, std::optional<RecognitionError> error) {
        {
            std::lock_guard lock(state->mutex);
            state->calls.push_back({std::move(result), std::move(error), std::chrono::steady_clock::now()});
        }
        // Notified after the lock is released, so a woken waiter need not block on it.
        state->changed.notify_all();
    };
}

bool ResultLog::waitForPartial(std::chrono::seconds timeout) const {
    return state_->waitFor(timeout, [](const Call& call) { return call.isPartial(); });
}

bool ResultLog::waitForEnd(std::chrono::seconds timeout) const {
    return state_->waitFor(timeout, [](const Call& call) { return call.isFinal() || call.error; });
}

std::vector<ResultLog::Call> ResultLog::calls() const {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
}

}  // namespace velmora::testing
