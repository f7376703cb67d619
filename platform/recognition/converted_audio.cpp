/*
 * Passes each piece of captured audio from the request through the converter, stopping on
 * interruption, a capture failure or an unconvertible format.
 */
#include "platform/recognition/converted_audio.h"

#include <cstdint>

namespace velmora {

template <typename Sample>
bool ConvertedAudio<Sample>::take(std::vector<Sample>& out) {
    if (!context_.request().take(taken_)) return false;
    if (taken_.failure) {
        context_.deliver(std::nullopt, RecognitionError{"Audio capture failed: " + *taken_.failure, *taken_.failure});
        return false;
    }
    out.clear();
    if (!converter_.convert(taken_.samples, taken_.format, out)) {
        context_.fail("The captured audio format cannot be converted for the speech engine.");
        return false;
    }
    if (taken_.ended) converter_.drain(out);
    if (taken_.format.channelCount > 0) {
        // The sample count covers all channels: 9600 stereo samples at 48 kHz are 0.1 s.
        secondsTaken_ += static_cast<double>(taken_.samples.size()) / taken_.format.channelCount / taken_.format.sampleRate;
    }
    return !context_.isCancelled();
}

// The template's body is only here, so each sample type used needs its instantiation.
template class ConvertedAudio<std::int16_t>;
template class ConvertedAudio<float>;

}  // namespace velmora
