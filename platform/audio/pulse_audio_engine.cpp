/*
 * Records from a PulseAudio source in two asynchronous steps. First prepare connects and looks up
 * the source, whose format goes to the input node; then start opens a record stream on it. From
 * there the mainloop thread takes over: onStateChange settles the start or reports a lost stream,
 * and onReadable passes the audio to the node. The loop lock guards the stream and the pending
 * completions, so stop can take the stream down without a callback running at the same time.
 */
#include "platform/audio/pulse_audio_engine.h"

#include <exception>
#include <utility>

#include "platform/audio/pulse_loop_lock.h"

namespace velmora {

namespace {

constexpr const char* noAnswer = "the audio server did not answer in time";

}  // namespace

PulseAudioEngine::PulseAudioEngine(PulseConnection& connection, const CaptureSettings& settings)
    : connection_(connection), settings_(settings), node_(connection.loop()), lookup_(connection, settings.source) {}

PulseAudioEngine::~PulseAudioEngine() {
    PulseLoopLock lock(connection_.loop());
    // Expiring the token under the lock means a connection answer has either finished already or
    // finds it expired and leaves the engine alone.
    lifetime_.reset();
    stop();
}

void PulseAudioEngine::prepare(AudioCompletion done) {
    PulseLoopLock lock(connection_.loop());
    preparing_ = std::move(done);
    connection_.connect([this, alive = std::weak_ptr(lifetime_)](int error) {
        if (!alive.expired()) connected(error);
    });
}

void PulseAudioEngine::connected(int error) {
    if (error != PA_OK) return finishPreparing(error);
    lookup_.start([this](int error, const PulseSource& source) { sourceFound(error, source); });
}

void PulseAudioEngine::sourceFound(int error, const PulseSource& source) {
    if (error == PA_OK) {
        source_ = source;
        node_.useFormat({static_cast<double>(source.spec.rate), source.spec.channels});
    }
    finishPreparing(error);
}

// Only a server that does not answer, or a mainloop that does not run, keeps
// the engine from knowing; every other failure means there is no microphone.
void PulseAudioEngine::finishPreparing(int error) {
    // Emptied before the call, so the completion runs once and may itself call prepare again.
    const AudioCompletion done = std::exchange(preparing_, nullptr);
    if (!done) return;
    if (error == PA_ERR_TIMEOUT) return done(noAnswer);
    if (error == PA_ERR_INTERNAL) return done(pa_strerror(error));
    done(std::nullopt);
}

void PulseAudioEngine::start(AudioCompletion done) {
    PulseLoopLock lock(connection_.loop());
    if (running_) return done(std::nullopt);
    // A stream that failed or was lost stays in stream_ until here or until stop, so it is
    // released before a new one is made.
    closeStream();
    if (!source_) return done(pa_strerror(PA_ERR_NOENTITY));
    pa_context* context = connection_.context();
    if (!context) return done(pa_strerror(PA_ERR_CONNECTIONTERMINATED));

    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, source_->spec.rate, source_->spec.channels};
    stream_ = pa_stream_new(context, "Dictation", &spec, &source_->map);
    if (!stream_) return done(pa_strerror(pa_context_errno(context)));
    pa_stream_set_state_callback(stream_, &PulseAudioEngine::onStateChange, this);
    pa_stream_set_read_callback(stream_, &PulseAudioEngine::onReadable, this);
    node_.beginCapture();

    const auto unset = static_cast<std::uint32_t>(-1);
    // The fragment length becomes bytes at the source's format: 20 ms of 48000 Hz stereo float is
    // 960 frames of 8 bytes, or 7680.
    const auto fragment = static_cast<pa_usec_t>(settings_.fragment.count()) * PA_USEC_PER_MSEC;
    const pa_buffer_attr attributes{unset, unset, unset, unset,
                                    static_cast<std::uint32_t>(pa_usec_to_bytes(fragment, &spec))};
    // A stream that must not move fails when its source goes away, so the
    // recognition ends instead of silently listening to another device.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream_, source_->name.c_str(), &attributes, flags) < 0) {
        // The error is read before closeStream, whose calls on the same context could replace it.
        const int error = pa_context_errno(context);
        closeStream();
        return done(pa_strerror(error));
    }
    starting_ = std::move(done);
    // The stream closes first, so a late answer from the server cannot mark the engine as running.
    // finishStarting then destroys the alarm that is calling, which PulseAlarm allows.
    startDeadline_ = std::make_unique<PulseAlarm>(connection_.loop(), context, settings_.answerTimeout, [this] {
        closeStream();
        finishStarting(noAnswer);
    });
    // An unarmed alarm would never fire, and a silent server would leave the start pending for
    // good.
    if (!startDeadline_->armed()) {
        closeStream();
        finishStarting(pa_strerror(PA_ERR_INTERNAL));
    }
}

void PulseAudioEngine::finishStarting(std::optional<std::string> error) {
    startDeadline_.reset();
    const AudioCompletion done = std::exchange(starting_, nullptr);
    if (done) done(std::move(error));
}

void PulseAudioEngine::stop() {
    PulseLoopLock lock(connection_.loop());
    running_ = false;
    // A start still pending is dropped without an answer.
    starting_ = nullptr;
    startDeadline_.reset();
    closeStream();
}

void PulseAudioEngine::closeStream() {
    if (!stream_) return;
    // The callbacks go first, so that disconnecting does not call back into the engine.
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
        try {
            // A hole is not delivered but still has to be dropped below, or the loop would meet it
            // again.
            if (bytes) engine->node_.deliver(bytes, length);
        } catch (const std::exception&) {
            // Out of memory for the audio: capture cannot go on.
            if (engine->running_.exchange(false)) engine->node_.fail(pa_strerror(PA_ERR_INTERNAL));
            return;
        }
        // Peeking again without a drop would hand over the same fragment.
        if (pa_stream_drop(stream) < 0) return;
    }
}

void PulseAudioEngine::onStateChange(pa_stream* stream, void* data) {
    auto* engine = static_cast<PulseAudioEngine*>(data);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    const char* description = pa_strerror(pa_context_errno(pa_stream_get_context(stream)));
    if (engine->starting_) {
        if (state == PA_STREAM_READY) {
            // Set before the completion runs, so that isRunning is already true there.
            engine->running_ = true;
            engine->finishStarting(std::nullopt);
        } else if (!PA_STREAM_IS_GOOD(state)) {
            engine->finishStarting(description);
        }
        return;
    }
    // Once the start is settled, a failure goes to the node instead. The exchange lets it through
    // only while capture runs, so a loss is reported once.
    if (!PA_STREAM_IS_GOOD(state) && engine->running_.exchange(false)) engine->node_.fail(description);
}

}  // namespace velmora
