#include "platform/audio/pulse_connection.h"

#include <cstdlib>
#include <mutex>

#include "platform/audio/pulse_loop_lock.h"

namespace velmora {

namespace {

// libpulse prints its error messages on stderr and offers no public switch
// to turn that off; its documented PULSE_LOG_SYSLOG override sends them to
// the system log instead. It is read once, at the library's first message.
void keepLibraryLogOffStderr() {
    static std::once_flag once;
    std::call_once(once, [] { setenv("PULSE_LOG_SYSLOG", "1", 0); });
}

void signalLoop(void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

struct SourceQuery {
    PulseSource* source;
    bool found = false;
};

}  // namespace

PulseConnection::PulseConnection() {
    keepLibraryLogOffStderr();
    loop_ = pa_threaded_mainloop_new();
    pa_threaded_mainloop_set_name(loop_, "pulse-capture");
    pa_threaded_mainloop_start(loop_);
}

PulseConnection::~PulseConnection() {
    {
        PulseLoopLock lock(loop_);
        dropContext();
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseConnection::dropContext() {
    if (!context_) return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

int PulseConnection::connect() {
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY) return PA_OK;
    dropContext();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "velmora-speech");
    if (!context_) return PA_ERR_INTERNAL;
    pa_context_set_state_callback(
        context_, [](pa_context*, void* loop) { signalLoop(loop); }, loop_);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return pa_context_errno(context_);
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) return PA_OK;
        if (!PA_CONTEXT_IS_GOOD(state)) return pa_context_errno(context_);
        wait();
    }
}

int PulseConnection::finish(pa_operation* operation) {
    if (!operation) return pa_context_errno(context_);
    pa_operation_set_state_callback(
        operation, [](pa_operation*, void* loop) { signalLoop(loop); }, loop_);
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) wait();
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    return done ? PA_OK : pa_context_errno(context_);
}

int PulseConnection::readDefaultSource(PulseSource& source) {
    if (!context_ || pa_context_get_state(context_) != PA_CONTEXT_READY) return PA_ERR_BADSTATE;

    SourceQuery query{&source};
    int error = finish(pa_context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* info, void* data) {
            auto* query = static_cast<SourceQuery*>(data);
            query->source->name = info && info->default_source_name ? info->default_source_name : "";
        },
        &query));
    if (error) return error;
    if (source.name.empty()) return PA_ERR_NOENTITY;

    error = finish(pa_context_get_source_info_by_name(
        context_, source.name.c_str(),
        [](pa_context*, const pa_source_info* info, int, void* data) {
            auto* query = static_cast<SourceQuery*>(data);
            if (!info) return;
            query->source->spec = info->sample_spec;
            query->source->map = info->channel_map;
            query->found = true;
        },
        &query));
    if (error) return error;
    return query.found ? PA_OK : PA_ERR_NOENTITY;
}

}  // namespace velmora
