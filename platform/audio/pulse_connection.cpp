#include "platform/audio/pulse_connection.h"

#include <cstdlib>
#include <mutex>

#include "platform/audio/pulse_loop_lock.h"
#include "platform/audio/pulse_socket_access.h"

namespace velmora {

namespace {

// How long a busy server is left alone before the next attempt.
constexpr std::chrono::milliseconds busyServerPause{50};

// libpulse reports a server whose queue of connections is full (EAGAIN) as
// "Connection refused", the same as a socket nobody listens on. Trying the
// socket again tells them apart: a full queue, or one that takes
// connections again, has a server behind it.
bool serverIsBusy(int error) {
    if (error != PA_ERR_CONNECTIONREFUSED) return false;
    const std::optional<std::string> path = pulseSocketPath();
    return path && socketHasServer(socketConnectError(*path));
}

// libpulse prints its error messages on stderr and offers no public switch
// to turn that off; its documented PULSE_LOG_SYSLOG override sends them to
// the system log instead. It is read once, at the library's first message.
void keepLibraryLogOffStderr() {
    static std::once_flag once;
    std::call_once(once, [] { setenv("PULSE_LOG_SYSLOG", "1", 0); });
}

}  // namespace

PulseConnection::PulseConnection(std::chrono::milliseconds answerTimeout, Connected connected)
    : answerTimeout_(answerTimeout), connected_(std::move(connected)) {
    keepLibraryLogOffStderr();
    pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
    if (!loop) return;
    pa_threaded_mainloop_set_name(loop, "pulse-capture");
    if (pa_threaded_mainloop_start(loop) < 0) {
        pa_threaded_mainloop_free(loop);
        return;
    }
    loop_ = loop;
}

PulseConnection::~PulseConnection() {
    if (!loop_) return;
    {
        PulseLoopLock lock(loop_);
        deadline_.reset();
        retry_.reset();
        dropContext();
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

pa_context* PulseConnection::context() const {
    assertLoopLockHeld(loop_);
    return outcome_ == PA_OK && pa_context_get_state(context_) == PA_CONTEXT_READY ? context_ : nullptr;
}

void PulseConnection::connect(Answer done) {
    assertLoopLockHeld(loop_);
    if (!loop_) return done(PA_ERR_INTERNAL);
    if (outcome_) {
        // A connection that was ready and has since failed (the server went away).
        return done(*outcome_ == PA_OK && !context() ? PA_ERR_CONNECTIONTERMINATED : *outcome_);
    }
    waiting_.push_back(std::move(done));
    if (context_) return;  // an attempt is under way, or waits for a busy server

    if (!newContext()) return settle(PA_ERR_INTERNAL);
    // One deadline for every attempt.
    deadline_ = std::make_unique<PulseAlarm>(loop_, context_, answerTimeout_, [this] {
        dropContext();
        settle(PA_ERR_TIMEOUT);
    });
    if (!deadline_->armed()) return settle(PA_ERR_INTERNAL);
    attempt();
}

// A fresh context_ in place of any before it; false when none could be made.
bool PulseConnection::newContext() {
    assertLoopLockHeld(loop_);
    dropContext();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "velmora-speech");
    if (!context_) return false;
    pa_context_set_state_callback(context_, &PulseConnection::onStateChange, this);
    return true;
}

// Connects context_. A failure at once is reported by the state callback
// already, for most causes; attemptFailed hears it once either way.
void PulseConnection::attempt() {
    assertLoopLockHeld(loop_);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        attemptFailed(pa_context_errno(context_));
    }
}

void PulseConnection::onStateChange(pa_context* context, void* data) {
    auto* connection = static_cast<PulseConnection*>(data);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
        const bool sealed = !connection->connected_ || connection->connected_();
        connection->settle(sealed ? PA_OK : PA_ERR_INTERNAL);
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
        connection->attemptFailed(pa_context_errno(context));
    }
}

// The one place a failed attempt goes: a busy server gets another after a
// pause (the deadline still runs); anything else is the answer. The failed
// context stays until the next attempt, since this may run inside its own
// callbacks. Every attempt is over before the `connected` hook runs.
void PulseConnection::attemptFailed(int error) {
    assertLoopLockHeld(loop_);
    if (outcome_ || retry_) return;
    if (!serverIsBusy(error)) return settle(error);
    retry_ = std::make_unique<PulseAlarm>(loop_, context_, busyServerPause, [this] {
        retry_.reset();
        if (!newContext()) return settle(PA_ERR_INTERNAL);
        attempt();
    });
    if (!retry_->armed()) settle(PA_ERR_INTERNAL);
}

void PulseConnection::settle(int error) {
    if (outcome_) return;
    outcome_ = error;
    deadline_.reset();
    retry_.reset();
    const auto waiting = std::move(waiting_);
    waiting_.clear();
    for (const auto& done : waiting) done(error);
}

void PulseConnection::dropContext() {
    if (!context_) return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

}  // namespace velmora
