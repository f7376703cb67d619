#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "speech/streaming/voice_detector.h"

namespace velmora::testing {

// Samples in `seconds` of audio at the detector's 16 kHz.
inline std::uint64_t at(double seconds) { return static_cast<std::uint64_t>(seconds * 16000); }

// A detector that hears speech where the script says: samples of 0.5 or
// more are speech, the rest silence. An utterance ends once `pause` of silence follows it.
class ScriptedDetector final : public VoiceDetector {
public:
    explicit ScriptedDetector(double pause) : pause_(at(pause)) {}

    void accept(std::span<const float> samples) override {
        for (const float sample : samples) {
            if (sample >= 0.5f) {
                if (!start_) start_ = position_;
                lastSpeech_ = position_ + 1;
            } else if (start_ && position_ + 1 - lastSpeech_ >= pause_) {
                ended_.push_back({*start_, lastSpeech_});
                start_.reset();
            }
            ++position_;
        }
    }
    std::uint64_t given() const { return position_; }  // samples accepted so far
    bool hearsSpeech() const override { return start_.has_value(); }
    std::optional<SpeechSpan> takeEndedSpeech() override {
        if (ended_.empty()) return std::nullopt;
        const auto span = ended_.front();
        ended_.pop_front();
        return span;
    }
    void flush() override {
        if (start_) ended_.push_back({*start_, lastSpeech_});
        start_.reset();
    }

private:
    std::uint64_t pause_;
    std::uint64_t position_ = 0;
    std::uint64_t lastSpeech_ = 0;
    std::optional<std::uint64_t> start_;
    std::deque<SpeechSpan> ended_;
};

}  // namespace velmora::testing
