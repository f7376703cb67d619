/*
 * Sums the energy of each whole 20 ms frame, then walks back from the newest one to the last loud
 * enough against the loudest, so a dip between words does not count as the end.
 */
#include "speech/streaming/voice_end.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dictation/ports/audio_format.h"
#include "speech/recognition/engine_audio.h"

namespace velmora {

namespace {

constexpr std::size_t frameSamples = engineSampleRate / 50;  // 20 ms
// Speech, its fading ends included, stays within this of its loudest frame;
// a quiet room lies further below.
constexpr double voiceRangeDecibels = 30;

}  // namespace

std::optional<std::size_t> voiceEnd(std::span<const float> audio, double quietSeconds) {
    const std::size_t frames = audio.size() / frameSamples;
    if (frames == 0) return std::nullopt;
    std::vector<double> energies(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        for (const float sample : audio.subspan(f * frameSamples, frameSamples)) energies[f] += double(sample) * sample;
    }
    // Rounded up to whole frames: 0.15 s is 7.5 frames, so 8 must be quiet.
    const auto quietFrames = static_cast<std::size_t>(std::ceil(quietSeconds * engineSampleRate / frameSamples));
    // Energies are squared amplitudes, hence the division by 10: 30 dB below is a thousandth of
    // the loudest.
    const double threshold = *std::max_element(energies.begin(), energies.end()) *
                             std::pow(10.0, -voiceRangeDecibels / 10);
    if (threshold <= 0) return std::nullopt;
    // Stops at the loudest frame at the latest, as that one is never below the threshold.
    std::size_t quietFrom = frames;
    while (quietFrom > 0 && energies[quietFrom - 1] < threshold) --quietFrom;
    if (frames - quietFrom < quietFrames) return std::nullopt;
    return quietFrom * frameSamples;
}

}  // namespace velmora
