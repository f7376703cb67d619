#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "speech/text/heard_word.h"

namespace velmora {

// Turns one stretch of 16 kHz mono audio into text, as a whole. Used on one
// thread.
class SegmentDecoder {
public:
    virtual ~SegmentDecoder() = default;
    // The text, maybe empty; none when the engine failed.
    virtual std::optional<std::string> decode(std::span<const float> samples) = 0;
    // The words of the last decode's text, each marked where the model was
    // unsure of it; none from a model that does not say.
    virtual std::vector<HeardWord> lastHeardWords() const = 0;
};

}  // namespace velmora
