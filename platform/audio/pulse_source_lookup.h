#pragma once

#include <pulse/pulseaudio.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/audio/pulse_alarm.h"
#include "platform/audio/pulse_connection.h"

namespace velmora {

// The source to capture from, with its format as the server reports it.
struct PulseSource {
    std::string name;
    pa_sample_spec spec{};
    pa_channel_map map{};
};

// Asks a connected server for the source to capture from (the one named, or
// else the server's default source) and in what format that source delivers.
// A default source that only monitors a sink (what servers fall back to on a
// machine without a microphone) is no microphone: dictation would transcribe
// the computer's own sound. Named, it is taken. Needs the loop lock throughout
// (asserted), its destruction included.
class PulseSourceLookup {
public:
    using Answer = std::function<void(int error, const PulseSource& source)>;

    PulseSourceLookup(PulseConnection& connection, std::string sourceName)
        : connection_(connection), sourceName_(std::move(sourceName)) {}
    // A lookup under way ends without an answer.
    ~PulseSourceLookup();
    PulseSourceLookup(const PulseSourceLookup&) = delete;
    PulseSourceLookup& operator=(const PulseSourceLookup&) = delete;

    // `done` gets PA_OK and the source; PA_ERR_NOENTITY when there is no
    // source; PA_ERR_TIMEOUT when the server did not answer in time; or the
    // connection's error. On the mainloop thread, or at once on this thread.
    void start(Answer done);

private:
    static void onServerInfo(pa_context* context, const pa_server_info* info, void* lookup);
    static void onSourceInfo(pa_context* context, const pa_source_info* info, int last, void* lookup);
    void askForSource(pa_context* context, const std::string& name);
    void await(pa_context* context, pa_operation* operation);
    void finish(int error);
    void dropOperation();

    PulseConnection& connection_;
    const std::string sourceName_;
    Answer done_;
    PulseSource source_;
    bool found_ = false;
    bool monitor_ = false;
    pa_operation* operation_ = nullptr;
    std::unique_ptr<PulseAlarm> deadline_;
};

}  // namespace velmora
