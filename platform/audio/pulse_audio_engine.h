#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/pulse_connection.h"
#include "platform/audio/pulse_input_node.h"
#include "platform/audio_engine.h"

namespace velmora {

// Captures the default PulseAudio source as 32-bit float at the source's own
// rate and channel count. Buffers and a lost source reach the tap on the
// mainloop thread; after `stop` returns the tap hears nothing more.
class PulseAudioEngine final : public AudioEngine {
public:
    PulseAudioEngine();
    ~PulseAudioEngine() override;

    InputNode& inputNode() override { return node_; }
    void prepare() override;
    std::optional<std::string> start() override;
    bool isRunning() const override { return running_; }
    void stop() override;

private:
    static void onReadable(pa_stream* stream, std::size_t bytes, void* engine);
    static void onStateChange(pa_stream* stream, void* engine);
    int openStream();
    void closeStream();

    std::unique_ptr<PulseConnection> connection_;
    PulseInputNode node_;
    pa_stream* stream_ = nullptr;
    std::atomic<bool> running_{false};
};

}  // namespace velmora
