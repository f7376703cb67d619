#pragma once

#include <memory>
#include <string>

#include "platform/audio/frame_regrouper.h"
#include "platform/audio/pulse_connection.h"
#include "platform/audio_engine.h"

namespace velmora {

// The default source as the engine's one input bus. The engine feeds it
// captured bytes on the mainloop thread; it hands them to the tap in
// buffers of the tap's size.
class PulseInputNode final : public InputNode {
public:
    explicit PulseInputNode(PulseConnection& connection) : connection_(connection) {}

    AudioFormat outputFormatForBus(int bus) override;
    void installTap(int bus, std::uint32_t bufferSize, AudioFormat format, std::shared_ptr<AudioSink> tap) override;
    void removeTap(int bus) override;

    // The engine calls these with the loop lock held.
    void beginCapture(AudioFormat format);
    void deliver(const void* data, std::size_t bytes);
    void fail(const std::string& description);

private:
    void resetRegrouper();

    PulseConnection& connection_;
    std::shared_ptr<AudioSink> tap_;
    std::uint32_t bufferSize_ = 0;
    AudioFormat capturing_;
    FrameRegrouper regrouper_;
};

}  // namespace velmora
