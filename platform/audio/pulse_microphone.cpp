#include "platform/audio/pulse_microphone.h"

#include <exception>

#include <utility>

#include "platform/system/address_space_headroom.h"
#include "platform/audio/pulse_loop_lock.h"

namespace velmora {

namespace {

constexpr const char* noAnswer = "the audio server did not answer in time";
// The address space a connection takes: the server's shared memory pools
// (PulseAudio's are 64 MiB each) and the client's own, with the threads'
// stacks and heaps; a little over 200 MiB with PulseAudio. A run needs far
// more for its model.
constexpr std::size_t connectionBytes = 256 << 20;

}  // namespace

PulseMicrophone::PulseMicrophone(PulseConnection& connection, const CaptureSettings& settings)
    : connection_(connection),
      settings_(settings),
      lookup_(std::make_unique<PulseSourceLookup>(connection, settings.source)) {}

PulseMicrophone::~PulseMicrophone() {
    PulseLoopLock lock(connection_.loop());
    lifetime_.reset();
    stop();
    lookup_.reset();
}

void PulseMicrophone::open(MicrophoneOpened done) {
    PulseLoopLock lock(connection_.loop());
    opening_ = std::move(done);
    connection_.connect([this, alive = std::weak_ptr(lifetime_)](int error) {
        if (!alive.expired()) connected(error);
    });
}

void PulseMicrophone::connected(int error) {
    if (error != PA_OK) return finishOpening(error);
    lookup_->start([this](int error, const PulseSource& source) { sourceFound(error, source); });
}

void PulseMicrophone::sourceFound(int error, const PulseSource& source) {
    if (error == PA_OK) {
        source_ = source;
        format_ = {static_cast<double>(source.spec.rate), source.spec.channels};
    }
    finishOpening(error);
}

// Only a server that does not answer, or a mainloop that does not run, keeps
// the microphone from knowing; every other failure means there is no source.
void PulseMicrophone::finishOpening(int error) {
    const MicrophoneOpened done = std::exchange(opening_, nullptr);
    if (!done) return;
    if (error == PA_ERR_TIMEOUT) return done(noAnswer, {});
    // Without the room for its shared memory the connection fails as a
    // protocol error, which is no missing source: with less than that left
    // once it failed, the limit is what ended it.
    if (error != PA_OK && !hasFreeAddressSpace(connectionBytes)) return done(addressSpaceExhausted, {});
    if (error == PA_ERR_INTERNAL) return done(pa_strerror(error), {});
    done(std::nullopt, error == PA_OK ? std::optional(format_) : std::nullopt);
}

void PulseMicrophone::start(std::shared_ptr<AudioSink> sink, AudioCompletion done) {
    PulseLoopLock lock(connection_.loop());
    if (running_) return done(std::nullopt);
    starting_ = std::move(done);
    if (const int error = connectStream(std::move(sink)); error != PA_OK) abandonStart(pa_strerror(error));
}

// Asks the server for a stream from the source into `sink`, answered in
// onStateChange or by the deadline. PA_OK, or the reason it could not ask.
int PulseMicrophone::connectStream(std::shared_ptr<AudioSink> sink) {
    closeStream();
    if (!source_) return PA_ERR_NOENTITY;
    pa_context* context = connection_.context();
    if (!context) return PA_ERR_CONNECTIONTERMINATED;

    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, source_->spec.rate, source_->spec.channels};
    stream_ = pa_stream_new(context, "Dictation", &spec, &source_->map);
    if (!stream_) return pa_context_errno(context);
    pa_stream_set_state_callback(stream_, &PulseMicrophone::onStateChange, this);
    pa_stream_set_read_callback(stream_, &PulseMicrophone::onReadable, this);
    sink_ = std::move(sink);

    const auto unset = static_cast<std::uint32_t>(-1);
    const auto fragment = static_cast<pa_usec_t>(settings_.fragment.count()) * PA_USEC_PER_MSEC;
    const pa_buffer_attr attributes{unset, unset, unset, unset,
                                    static_cast<std::uint32_t>(pa_usec_to_bytes(fragment, &spec))};
    // A stream that must not move fails when its source goes away, so the
    // recognition ends instead of silently listening to another device.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream_, source_->name.c_str(), &attributes, flags) < 0) {
        return pa_context_errno(context);
    }
    startDeadline_ = std::make_unique<PulseAlarm>(connection_.loop(), context, settings_.answerTimeout,
                                                  [this] { abandonStart(noAnswer); });
    return startDeadline_->armed() ? PA_OK : PA_ERR_INTERNAL;
}

// The one way a start fails: nothing of it stays, and `done` hears why.
void PulseMicrophone::abandonStart(const std::string& error) {
    closeStream();
    sink_.reset();
    finishStarting(error);
}

void PulseMicrophone::finishStarting(std::optional<std::string> error) {
    assertLoopLockHeld(connection_.loop());
    startDeadline_.reset();
    const AudioCompletion done = std::exchange(starting_, nullptr);
    if (done) done(std::move(error));
}

void PulseMicrophone::stop() {
    PulseLoopLock lock(connection_.loop());
    // What the stream has read already is speech the user has finished.
    if (running_.exchange(false)) readFragments();
    starting_ = nullptr;
    startDeadline_.reset();
    closeStream();
    sink_.reset();
}

void PulseMicrophone::closeStream() {
    assertLoopLockHeld(connection_.loop());
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

void PulseMicrophone::onReadable(pa_stream*, std::size_t, void* data) {
    static_cast<PulseMicrophone*>(data)->readFragments();
}

// Hands each fragment the stream holds to the sink as it is, straight from
// the library's buffer: whole frames of floats (the stream's queue only
// takes whole frames).
void PulseMicrophone::readFragments() {
    assertLoopLockHeld(connection_.loop());
    const std::size_t frameBytes = sizeof(float) * format_.channelCount;
    const void* bytes = nullptr;
    std::size_t length = 0;
    while (pa_stream_peek(stream_, &bytes, &length) == 0 && length > 0) {
        // A hole (no data for a stretch of the stream) comes without bytes.
        try {
            if (bytes && sink_) {
                sink_->append({static_cast<const float*>(bytes), static_cast<std::uint32_t>(length / frameBytes), format_});
            }
        } catch (const std::exception&) {
            // Out of memory for the audio: capture cannot go on.
            if (running_.exchange(false) && sink_) sink_->captureFailed(pa_strerror(PA_ERR_INTERNAL));
            return;
        }
        // Peeking again without a drop would hand over the same fragment.
        if (pa_stream_drop(stream_) < 0) return;
    }
}

void PulseMicrophone::onStateChange(pa_stream* stream, void* data) {
    auto* microphone = static_cast<PulseMicrophone*>(data);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    const char* description = pa_strerror(pa_context_errno(pa_stream_get_context(stream)));
    if (microphone->starting_) {
        if (state == PA_STREAM_READY) {
            microphone->running_ = true;
            microphone->finishStarting(std::nullopt);
        } else if (!PA_STREAM_IS_GOOD(state)) {
            microphone->abandonStart(description);
        }
        return;
    }
    if (!PA_STREAM_IS_GOOD(state) && microphone->running_.exchange(false) && microphone->sink_) {
        microphone->sink_->captureFailed(description);
    }
}

}  // namespace velmora
