/*
 * Hands out converted audio window by window: take() refills pending_ from the request once
 * handedOut_ has reached its end, then copies the next stretch. A refill overwrites pending_, so
 * it must wait until the last one is used up.
 */
#include "speech/recognition/converted_audio.h"

#include <algorithm>
#include <cstdint>

namespace velmora {

template <typename Sample>
bool ConvertedAudio<Sample>::take(std::vector<Sample>& window) {
    if (atNewest() && !takeFromRequest()) return false;
    if (context_.isCancelled()) return false;
    // With windows of 1600, 4000 pending samples go out as 1600, 1600 and 800.
    const auto count = std::min(windowSamples_, pending_.size() - handedOut_);
    const auto start = pending_.begin() + static_cast<std::ptrdiff_t>(handedOut_);
    window.assign(start, start + static_cast<std::ptrdiff_t>(count));
    handedOut_ += count;
    return true;
}

template <typename Sample>
bool ConvertedAudio<Sample>::takeFromRequest() {
    if (!context_.request().take(taken_)) return false;
    pending_.clear();
    handedOut_ = 0;
    if (!converter_.convert(taken_.samples, taken_.format, pending_)) {
        context_.fail("The captured audio format cannot be converted for the speech engine.");
        return false;
    }
    // Drained into this same refill, so the resampler's tail is handed out before ended() turns
    // true.
    if (taken_.ended || taken_.failure) converter_.drain(pending_);
    if (taken_.format.channelCount > 0) {
        secondsTaken_ += static_cast<double>(taken_.samples.size()) / taken_.format.channelCount / taken_.format.sampleRate;
    }
    return true;
}

template class ConvertedAudio<std::int16_t>;
template class ConvertedAudio<float>;

}  // namespace velmora
