#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <memory>
#include <optional>

#include "dictation/ports/microphone.h"
#include "platform/audio/capture_settings.h"
#include "platform/audio/pulse_alarm.h"
#include "platform/audio/pulse_connection.h"
#include "platform/audio/pulse_source_lookup.h"

namespace velmora {

// Captures the source of the settings (else the server's default source) as
// 32-bit float at the source's own rate and channel count. Every answer of
// the server arrives on the mainloop thread, within the settings' answer
// timeout; fragments and a lost source reach the sink there too. Its state
// is guarded by the loop lock: the public calls take it, the rest assert it.
class PulseMicrophone final : public Microphone {
public:
    PulseMicrophone(PulseConnection& connection, const CaptureSettings& settings);
    ~PulseMicrophone() override;

    void open(MicrophoneOpened done) override;
    void start(std::shared_ptr<AudioSink> sink, AudioCompletion done) override;
    bool isRunning() const override { return running_; }
    void stop() override;

private:
    static void onReadable(pa_stream* stream, std::size_t bytes, void* microphone);
    static void onStateChange(pa_stream* stream, void* microphone);
    void connected(int error);
    void sourceFound(int error, const PulseSource& source);
    void finishOpening(int error);
    int connectStream(std::shared_ptr<AudioSink> sink);
    void abandonStart(const std::string& error);
    void finishStarting(std::optional<std::string> error);
    void readFragments();
    void closeStream();

    PulseConnection& connection_;
    CaptureSettings settings_;
    // Destroyed under the loop lock, in the destructor.
    std::unique_ptr<PulseSourceLookup> lookup_;
    std::optional<PulseSource> source_;
    AudioFormat format_;
    MicrophoneOpened opening_;
    AudioCompletion starting_;
    std::unique_ptr<PulseAlarm> startDeadline_;
    pa_stream* stream_ = nullptr;
    std::shared_ptr<AudioSink> sink_;
    std::atomic<bool> running_{false};
    // The connection outlives microphones and may answer after this one is gone.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>();
};

}  // namespace velmora
