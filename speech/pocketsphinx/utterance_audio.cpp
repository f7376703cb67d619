/*
 * Grows a sample buffer chunk by chunk, trimming its front until speech is heard.
 */
#include "speech/pocketsphinx/utterance_audio.h"

namespace velmora {

void UtteranceAudio::append(std::span<const std::int16_t> chunk, bool speechHeard) {
    samples_.insert(samples_.end(), chunk.begin(), chunk.end());
    if (!speechHeard && samples_.size() > leadInSamples_) {
        // With a lead-in of 8000, 8000 kept and 1600 new samples drop the oldest 1600.
        samples_.erase(samples_.begin(), samples_.end() - static_cast<std::ptrdiff_t>(leadInSamples_));
    }
}

void UtteranceAudio::clear() {
    samples_.clear();
}

}  // namespace velmora
