#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/pulse_alarm.h"

namespace velmora {

// The process's client connection to the PulseAudio server (PipeWire serves
// the same protocol), driven by its own mainloop thread. Nothing here waits:
// answers arrive in callbacks on the mainloop thread, with the loop lock held.
// Every call except the constructor, the destructor, `loop` and
// `answerTimeout` needs the loop lock (PulseLoopLock; asserted). Errors are PA_ERR_* codes; pa_strerror describes them.
class PulseConnection {
public:
    using Answer = std::function<void(int error)>;
    // Runs once, on the mainloop thread, when the server has let us in and
    // before anyone hears of it; false fails the connection with
    // PA_ERR_INTERNAL. The tool seals its confinement there: this is the
    // one connection it makes.
    using Connected = std::function<bool()>;

    explicit PulseConnection(std::chrono::milliseconds answerTimeout, Connected connected = nullptr);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Null when the mainloop could not be made or started; then every
    // connection attempt fails with PA_ERR_INTERNAL.
    pa_threaded_mainloop* loop() const { return loop_; }
    // The connected context; null until the connection is ready.
    pa_context* context() const;
    std::chrono::milliseconds answerTimeout() const { return answerTimeout_; }

    // Connects once, never starting a server. A server too busy to take the
    // connection (its queue of them is full) is tried again every 50 ms
    // until the answer timeout. `done` gets PA_OK once the server has let us
    // in, the server's or the socket's error when it has not, or
    // PA_ERR_TIMEOUT when it did not answer in time: on the mainloop thread,
    // or at once on this thread when the attempt is over already.
    void connect(Answer done);

private:
    static void onStateChange(pa_context* context, void* connection);
    bool newContext();
    void attempt();
    void attemptFailed(int error);
    void settle(int error);
    void dropContext();

    std::chrono::milliseconds answerTimeout_;
    Connected connected_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::unique_ptr<PulseAlarm> deadline_;
    // Set while a busy server is waited for; context_ is the failed attempt.
    std::unique_ptr<PulseAlarm> retry_;
    std::optional<int> outcome_;
    std::vector<Answer> waiting_;
};

}  // namespace velmora
