#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace velmora {

// A stretch of speech, in samples of 16 kHz audio counted from the first one
// the detector was given.
struct SpeechSpan {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// Tells speech from the rest, at 16 kHz. Used on one thread.
class VoiceDetector {
public:
    virtual ~VoiceDetector() = default;
    virtual void accept(std::span<const float> samples) = 0;
    // Whether speech was heard and has not ended yet.
    virtual bool hearsSpeech() const = 0;
    // Speech that has ended, oldest first, each once.
    virtual std::optional<SpeechSpan> takeEndedSpeech() = 0;
    // The audio has ended: speech still open ends here.
    virtual void flush() = 0;
};

}  // namespace velmora
