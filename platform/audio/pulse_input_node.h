#pragma once

#include <pulse/thread-mainloop.h>

#include <memory>
#include <string>

#include "platform/audio/frame_regrouper.h"
#include "platform/audio_engine.h"

namespace velmora {

// The capture source as the engine's one input bus. The engine feeds it
// captured bytes on the mainloop thread; it hands them to the tap in
// buffers of the tap's size.
class PulseInputNode final : public InputNode {
public:
    explicit PulseInputNode(pa_threaded_mainloop* loop) : loop_(loop) {}

    AudioFormat outputFormatForBus(int bus) override;
    void installTap(int bus, std::uint32_t bufferSize, AudioFormat format, std::shared_ptr<AudioSink> tap) override;
    void removeTap(int bus) override;

    // The engine calls these with the loop lock held.
    void useFormat(AudioFormat format);
    void beginCapture();
    void deliver(const void* data, std::size_t bytes);
    void fail(const std::string& description);

private:
    pa_threaded_mainloop* loop_;
    std::shared_ptr<AudioSink> tap_;
    std::uint32_t bufferSize_ = 0;
    AudioFormat format_;
    FrameRegrouper regrouper_;
};

}  // namespace velmora
