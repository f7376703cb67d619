#pragma once

#include <cstdint>
#include <deque>

#include "speech/streaming/voice_detector.h"

namespace velmora {

// Keeps audio too faint to be speech from a detector while it hears none: on
// a silent or muted microphone the detector's model would otherwise run on
// every window. Audio is faint when no sample reaches `floor` (full scale 1).
// Speech is reported at its place in all the audio, skipped audio included.
// Used on one thread, like the detector.
class FaintAudioGate final : public VoiceDetector {
public:
    FaintAudioGate(VoiceDetector& detector, float floor) : detector_(detector), floor_(floor) {}

    void accept(std::span<const float> samples) override;
    bool hearsSpeech() const override { return detector_.hearsSpeech(); }
    std::optional<SpeechSpan> takeEndedSpeech() override;
    void flush() override { detector_.flush(); }

private:
    // Where in all the audio the detector's sample `given` was.
    std::uint64_t positionOf(std::uint64_t given) const;

    // The detector's audio resumed at its sample `given` after audio was
    // skipped; `skippedBefore` samples were skipped in all before it.
    struct Resumption {
        std::uint64_t given = 0;
        std::uint64_t skippedBefore = 0;
    };

    VoiceDetector& detector_;
    float floor_;
    std::uint64_t given_ = 0;
    std::uint64_t skipped_ = 0;
    std::deque<Resumption> resumptions_;  // oldest first
};

}  // namespace velmora
