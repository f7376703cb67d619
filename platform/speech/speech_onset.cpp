#include "platform/speech/speech_onset.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The quiet is measured over the first quarter second, which lies before
// the speech: the engine hears speech only after a tenth of a second of it,
// and half a second before that is kept.
constexpr std::size_t quietSamples = 4000;
// The speech begins where a sample stands out at this many times the
// quiet's mean deviation, and at least at this level (about -42 dBFS), so
// digital silence has a threshold too.
constexpr double standsOutAboveQuiet = 4;
constexpr double quietestOnset = 256;
// The onset is the loudest sample this soon after the first that stands
// out: a threshold that moves a little with the quiet measured moves the
// first such sample on a rising wave, but not the peak after it.
constexpr std::size_t peakWithin = 320;

std::size_t loudestIn(std::span<const std::int16_t> samples, double offset) {
    const auto loudest = std::max_element(samples.begin(), samples.end(), [&](std::int16_t a, std::int16_t b) {
        return std::abs(a - offset) < std::abs(b - offset);
    });
    return static_cast<std::size_t>(loudest - samples.begin());
}

std::size_t onsetOf(std::span<const std::int16_t> samples) {
    const auto quiet = samples.first(std::min(quietSamples, samples.size() / 2));
    // Measured from the quiet's own mean: many microphones add a steady offset.
    double offset = 0;
    for (const auto sample : quiet) offset += sample;
    if (!quiet.empty()) offset /= double(quiet.size());
    double deviation = 0;
    for (const auto sample : quiet) deviation += std::abs(sample - offset);
    if (!quiet.empty()) deviation /= double(quiet.size());

    const double threshold = std::max(quietestOnset, standsOutAboveQuiet * deviation);
    const auto first = std::find_if(samples.begin(), samples.end(),
                                    [&](std::int16_t sample) { return std::abs(sample - offset) >= threshold; });
    // Speech that never stands out so: its loudest sample marks it.
    if (first == samples.end()) return loudestIn(samples, offset);
    const auto from = static_cast<std::size_t>(first - samples.begin());
    return from + loudestIn(samples.subspan(from, std::min(peakWithin, samples.size() - from)), offset);
}

}  // namespace

std::size_t speechAlignedStart(std::span<const std::int16_t> samples, std::size_t frameShift, std::size_t leadFrames) {
    if (samples.empty()) return 0;
    const std::size_t onset = onsetOf(samples);
    return onset - std::min(onset / frameShift, leadFrames) * frameShift;
}

}  // namespace velmora
