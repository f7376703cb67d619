#include "platform/audio/pulse_input_node.h"

#include "platform/audio/pulse_loop_lock.h"

namespace velmora {

AudioFormat PulseInputNode::outputFormatForBus(int bus) {
    if (bus != 0) return {};
    PulseLoopLock lock(connection_.loop());
    PulseSource source;
    if (connection_.connect() != PA_OK || connection_.readDefaultSource(source) != PA_OK) return {};
    return {static_cast<double>(source.spec.rate), source.spec.channels};
}

void PulseInputNode::installTap(int bus, std::uint32_t bufferSize, AudioFormat, std::shared_ptr<AudioSink> tap) {
    if (bus != 0) return;
    PulseLoopLock lock(connection_.loop());
    tap_ = std::move(tap);
    bufferSize_ = bufferSize;
    resetRegrouper();
}

void PulseInputNode::removeTap(int bus) {
    if (bus != 0) return;
    PulseLoopLock lock(connection_.loop());
    tap_.reset();
}

void PulseInputNode::beginCapture(AudioFormat format) {
    capturing_ = format;
    resetRegrouper();
}

void PulseInputNode::resetRegrouper() {
    regrouper_.reset(bufferSize_, capturing_.channelCount);
}

void PulseInputNode::deliver(const void* data, std::size_t bytes) {
    if (!tap_) return;
    regrouper_.push(data, bytes, [this](const float* samples, std::uint32_t frames) {
        tap_->append(AudioBuffer{samples, frames, capturing_});
    });
}

void PulseInputNode::fail(const std::string& description) {
    if (tap_) tap_->captureFailed(description);
}

}  // namespace velmora
