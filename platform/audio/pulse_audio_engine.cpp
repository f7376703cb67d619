#include "platform/audio/pulse_audio_engine.h"

#include "platform/audio/pulse_loop_lock.h"

namespace velmora {

namespace {

// How much audio the server gathers before handing it over.
constexpr pa_usec_t fragmentDuration = 20 * PA_USEC_PER_MSEC;

}  // namespace

PulseAudioEngine::PulseAudioEngine() : connection_(std::make_unique<PulseConnection>()), node_(*connection_) {}

PulseAudioEngine::~PulseAudioEngine() {
    stop();
}

void PulseAudioEngine::prepare() {
    PulseLoopLock lock(connection_->loop());
    connection_->connect();
}

std::optional<std::string> PulseAudioEngine::start() {
    PulseLoopLock lock(connection_->loop());
    if (running_) return std::nullopt;
    closeStream();
    if (const int error = openStream()) {
        closeStream();
        return pa_strerror(error);
    }
    running_ = true;
    return std::nullopt;
}

int PulseAudioEngine::openStream() {
    PulseSource source;
    if (const int error = connection_->connect()) return error;
    if (const int error = connection_->readDefaultSource(source)) return error;

    pa_context* context = connection_->context();
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, source.spec.rate, source.spec.channels};
    stream_ = pa_stream_new(context, "Dictation", &spec, &source.map);
    if (!stream_) return pa_context_errno(context);
    pa_stream_set_state_callback(stream_, &PulseAudioEngine::onStateChange, this);
    pa_stream_set_read_callback(stream_, &PulseAudioEngine::onReadable, this);

    node_.beginCapture({static_cast<double>(spec.rate), spec.channels});
    const std::uint32_t unset = static_cast<std::uint32_t>(-1);
    const pa_buffer_attr attributes{unset, unset, unset, unset,
                                    static_cast<std::uint32_t>(pa_usec_to_bytes(fragmentDuration, &spec))};
    // A stream that must not move fails when its source goes away, so the
    // recognition ends instead of silently listening to another device.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream_, source.name.c_str(), &attributes, flags) < 0) return pa_context_errno(context);
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) return PA_OK;
        if (!PA_STREAM_IS_GOOD(state)) return pa_context_errno(context);
        connection_->wait();
    }
}

void PulseAudioEngine::stop() {
    PulseLoopLock lock(connection_->loop());
    running_ = false;
    closeStream();
}

void PulseAudioEngine::closeStream() {
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

void PulseAudioEngine::onReadable(pa_stream* stream, std::size_t, void* data) {
    auto* engine = static_cast<PulseAudioEngine*>(data);
    const void* bytes = nullptr;
    std::size_t length = 0;
    while (pa_stream_peek(stream, &bytes, &length) == 0 && length > 0) {
        // A hole (no data for a stretch of the stream) comes without bytes.
        if (bytes) engine->node_.deliver(bytes, length);
        pa_stream_drop(stream);
    }
}

void PulseAudioEngine::onStateChange(pa_stream* stream, void* data) {
    auto* engine = static_cast<PulseAudioEngine*>(data);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) && engine->running_.exchange(false)) {
        engine->node_.fail(pa_strerror(pa_context_errno(pa_stream_get_context(stream))));
    }
    engine->connection_->signal();
}

}  // namespace velmora
