#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// The audio (16 kHz) of the utterance in progress, kept for decoding it again
// from its speech's onset and for its second pass:
// until speech is heard only the lead-in (the last half second), which holds
// where the speech began; from then on all of it (the segmenter bounds an utterance's
// length, and so this memory).
class UtteranceAudio {
public:
    // `leadInSamples`: how much is kept until speech is heard.
    explicit UtteranceAudio(std::size_t leadInSamples) : leadInSamples_(leadInSamples) {}
    std::size_t leadInSamples() const { return leadInSamples_; }

    // `speechHeard`: whether the utterance has had speech, this chunk included.
    void append(std::span<const std::int16_t> chunk, bool speechHeard);
    // A new utterance begins.
    void clear();
    std::span<const std::int16_t> samples() const { return samples_; }

private:
    std::size_t leadInSamples_;
    std::vector<std::int16_t> samples_;
};

}  // namespace velmora
