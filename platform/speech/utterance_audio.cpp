/*
 * Keeps an utterance's samples within bounds, trimming the front before speech and dropping
 * everything past the limit.
 */
#include "platform/speech/utterance_audio.h"

namespace velmora {

void UtteranceAudio::append(std::span<const std::int16_t> chunk, bool speechHeard) {
    // Ignored until clear(), so an overlong utterance stays empty instead of keeping its tail.
    if (tooLong_) return;
    samples_.insert(samples_.end(), chunk.begin(), chunk.end());
    if (!speechHeard && samples_.size() > leadInSamples) {
        samples_.erase(samples_.begin(), samples_.end() - leadInSamples);
    }
    if (samples_.size() > longestSamples) {
        tooLong_ = true;
        samples_ = {};
    }
}

void UtteranceAudio::clear() {
    samples_.clear();
    tooLong_ = false;
}

}  // namespace velmora
