#include "speech/streaming/faint_audio_gate.h"

#include <algorithm>
#include <cmath>

#include "dictation/ports/audio_format.h"
#include "speech/recognition/engine_audio.h"

namespace velmora {

namespace {

// The detector dates the start of speech back a fraction of a second from
// when it hears it; a minute is far beyond that.
constexpr std::uint64_t reach = 60 * engineSampleRate;

}  // namespace

void FaintAudioGate::accept(std::span<const float> samples) {
    const bool faint = std::ranges::none_of(samples, [this](float sample) { return std::fabs(sample) >= floor_; });
    if (faint && !detector_.hearsSpeech()) {
        skipped_ += samples.size();
        return;
    }
    if (skipped_ > (resumptions_.empty() ? 0 : resumptions_.back().skippedBefore)) {
        resumptions_.push_back({given_, skipped_});
        while (resumptions_.size() > 1 && resumptions_[1].given + reach < given_) resumptions_.pop_front();
    }
    detector_.accept(samples);
    given_ += samples.size();
}

std::optional<SpeechSpan> FaintAudioGate::takeEndedSpeech() {
    auto speech = detector_.takeEndedSpeech();
    if (!speech) return std::nullopt;
    // Speech the detector reports later starts after this speech's end (it
    // was given all audio in between), so older resumptions are spent.
    while (resumptions_.size() > 1 && resumptions_[1].given <= speech->end) resumptions_.pop_front();
    return SpeechSpan{positionOf(speech->start), positionOf(speech->end)};
}

std::uint64_t FaintAudioGate::positionOf(std::uint64_t given) const {
    const auto after = std::ranges::upper_bound(resumptions_, given, {}, &Resumption::given);
    return given + (after == resumptions_.begin() ? 0 : std::prev(after)->skippedBefore);
}

}  // namespace velmora
