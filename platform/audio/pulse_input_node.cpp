/*
 * Passes captured bytes to one installed tap, regrouped into buffers of the size it asked for. The
 * regrouper takes its channel count from format_ only in beginCapture, so a new channel count in
 * useFormat needs beginCapture before the next deliver. Buses other than 0 ignore taps.
 */
#include "platform/audio/pulse_input_node.h"

#include "platform/audio/pulse_loop_lock.h"

namespace velmora {

AudioFormat PulseInputNode::outputFormatForBus(int bus) {
    if (bus != 0) return {};
    PulseLoopLock lock(loop_);
    return format_;
}

void PulseInputNode::installTap(int bus, std::uint32_t bufferSize, AudioFormat, std::shared_ptr<AudioSink> tap) {
    if (bus != 0) return;
    PulseLoopLock lock(loop_);
    tap_ = std::move(tap);
    bufferSize_ = bufferSize;
    // Comes after bufferSize_ is set, since the regrouper is sized from it.
    beginCapture();
}

void PulseInputNode::removeTap(int bus) {
    if (bus != 0) return;
    PulseLoopLock lock(loop_);
    tap_.reset();
}

void PulseInputNode::useFormat(AudioFormat format) { format_ = format; }

void PulseInputNode::beginCapture() { regrouper_.reset(bufferSize_, format_.channelCount); }

void PulseInputNode::deliver(const void* data, std::size_t bytes) {
    if (!tap_) return;
    regrouper_.push(data, bytes, [this](const float* samples, std::uint32_t frames) {
        tap_->append(AudioBuffer{samples, frames, format_});
    });
}

void PulseInputNode::fail(const std::string& description) {
    if (tap_) tap_->captureFailed(description);
}

}  // namespace velmora
