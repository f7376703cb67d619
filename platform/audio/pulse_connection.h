#pragma once

#include <pulse/pulseaudio.h>

#include <string>

namespace velmora {

// The default source's name and format as the server reports them.
struct PulseSource {
    std::string name;
    pa_sample_spec spec{};
    pa_channel_map map{};
};

// A client connection to the PulseAudio server (PipeWire serves the same
// protocol), driven by its own mainloop thread. Every call except the
// constructor and destructor needs the loop lock (PulseLoopLock). Errors are
// PA_ERR_* codes; pa_strerror describes them.
class PulseConnection {
public:
    PulseConnection();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    pa_threaded_mainloop* loop() const { return loop_; }
    // Null until `connect` was called.
    pa_context* context() const { return context_; }

    // Connects unless connected already; never starts a server.
    int connect();
    int readDefaultSource(PulseSource& source);
    // Releases the loop lock until a callback signals the loop.
    void wait() { pa_threaded_mainloop_wait(loop_); }
    void signal() { pa_threaded_mainloop_signal(loop_, 0); }

private:
    int finish(pa_operation* operation);
    void dropContext();

    pa_threaded_mainloop* loop_;
    pa_context* context_ = nullptr;
};

}  // namespace velmora
