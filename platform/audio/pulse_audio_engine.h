#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <memory>
#include <optional>

#include "platform/audio/capture_settings.h"
#include "platform/audio/pulse_alarm.h"
#include "platform/audio/pulse_connection.h"
#include "platform/audio/pulse_input_node.h"
#include "platform/audio/pulse_source_lookup.h"
#include "platform/audio_engine.h"

namespace velmora {

// Captures the source of the settings (else the server's default source) as
// 32-bit float at the source's own rate and channel count. Every answer of the server arrives on the mainloop
// thread, within the settings' answer timeout; buffers and a lost source
// reach the tap there too. After `stop` returns the tap hears nothing more.
class PulseAudioEngine final : public AudioEngine {
public:
    PulseAudioEngine(PulseConnection& connection, const CaptureSettings& settings);
    ~PulseAudioEngine() override;

    InputNode& inputNode() override { return node_; }
    void prepare(AudioCompletion done) override;
    void start(AudioCompletion done) override;
    bool isRunning() const override { return running_; }
    void stop() override;

private:
    static void onReadable(pa_stream* stream, std::size_t bytes, void* engine);
    static void onStateChange(pa_stream* stream, void* engine);
    void connected(int error);
    void sourceFound(int error, const PulseSource& source);
    void finishPreparing(int error);
    void finishStarting(std::optional<std::string> error);
    void closeStream();

    PulseConnection& connection_;
    CaptureSettings settings_;
    PulseInputNode node_;
    PulseSourceLookup lookup_;
    std::optional<PulseSource> source_;
    AudioCompletion preparing_;
    AudioCompletion starting_;
    std::unique_ptr<PulseAlarm> startDeadline_;
    pa_stream* stream_ = nullptr;
    std::atomic<bool> running_{false};
    // The connection outlives engines and may answer after this one is gone.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>();
};

}  // namespace velmora
