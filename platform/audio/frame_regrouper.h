#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velmora {

// Gathers interleaved float samples, arriving in pieces of any size, into
// buffers of exactly `frames` frames. Memory is reserved in `reset`, so
// `push` never allocates and can run on the audio thread.
class FrameRegrouper {
public:
    void reset(std::uint32_t frames, std::uint32_t channels) {
        frames_ = frames;
        buffer_.assign(std::size_t{frames} * channels, 0.0f);
        filledBytes_ = 0;
    }

    // Calls `full(samples, frames)` for every buffer the new bytes complete.
    template <typename Full>
    void push(const void* data, std::size_t bytes, Full&& full) {
        const std::size_t capacity = buffer_.size() * sizeof(float);
        if (capacity == 0) return;
        auto* source = static_cast<const unsigned char*>(data);
        auto* target = reinterpret_cast<unsigned char*>(buffer_.data());
        while (bytes > 0) {
            const std::size_t count = std::min(bytes, capacity - filledBytes_);
            std::memcpy(target + filledBytes_, source, count);
            filledBytes_ += count;
            source += count;
            bytes -= count;
            if (filledBytes_ == capacity) {
                full(static_cast<const float*>(buffer_.data()), frames_);
                filledBytes_ = 0;
            }
        }
    }

private:
    std::uint32_t frames_ = 0;
    std::vector<float> buffer_;
    std::size_t filledBytes_ = 0;
};

}  // namespace velmora
