#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// The audio (16 kHz) of the utterance in progress, kept for its second pass,
// in bounded memory: until speech is heard only the last half second, which
// holds where the speech began; from then on all of it, but an utterance
// longer than 15 s is not kept at all (its first-pass words stand).
class UtteranceAudio {
public:
    static constexpr std::size_t leadInSamples = 8000;
    static constexpr std::size_t longestSamples = 15 * 16000;

    // `speechHeard`: whether the utterance has had speech, this chunk included.
    void append(std::span<const std::int16_t> chunk, bool speechHeard);
    // A new utterance begins.
    void clear();
    // Empty when the utterance grew too long to keep.
    std::span<const std::int16_t> samples() const { return samples_; }

private:
    std::vector<std::int16_t> samples_;
    bool tooLong_ = false;
};

}  // namespace velmora
