#pragma once

#include <optional>
#include <span>
#include <string>

namespace velmora {

// Turns one stretch of 16 kHz mono audio into text, as a whole. Used on one
// thread.
class SegmentDecoder {
public:
    virtual ~SegmentDecoder() = default;
    // The text, maybe empty; none when the engine failed.
    virtual std::optional<std::string> decode(std::span<const float> samples) = 0;
};

}  // namespace velmora
