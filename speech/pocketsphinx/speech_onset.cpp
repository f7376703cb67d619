#include "speech/pocketsphinx/speech_onset.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The quiet before the speech is the quietest 10 ms of the samples: how much
// of it comes before the speech depends on when the capture began.
constexpr std::size_t quietPiece = 160;
// The speech begins where a sample stands out at this many times the
// quiet's mean deviation, and at least at this level (about -42 dBFS), so
// digital silence has a threshold too.
constexpr double standsOutAboveQuiet = 4;
constexpr double quietestOnset = 256;
// The onset is the loudest sample this soon after the first that stands
// out: a threshold that moves a little with the quiet measured moves the
// first such sample on a rising wave, but not the peak after it.
constexpr std::size_t peakWithin = 320;

struct Quiet {
    double offset = 0;     // many microphones add a steady offset
    double deviation = 0;  // mean distance from it
};

Quiet quietOf(std::span<const std::int16_t> samples) {
    Quiet quietest;
    bool found = false;
    for (std::size_t from = 0; from + quietPiece <= samples.size(); from += quietPiece) {
        const auto piece = samples.subspan(from, quietPiece);
        Quiet quiet;
        for (const auto sample : piece) quiet.offset += sample;
        quiet.offset /= double(quietPiece);
        for (const auto sample : piece) quiet.deviation += std::abs(sample - quiet.offset);
        quiet.deviation /= double(quietPiece);
        if (!found || quiet.deviation < quietest.deviation) quietest = quiet;
        found = true;
    }
    return quietest;
}

std::size_t loudestIn(std::span<const std::int16_t> samples, double offset) {
    const auto loudest = std::max_element(samples.begin(), samples.end(), [&](std::int16_t a, std::int16_t b) {
        return std::abs(a - offset) < std::abs(b - offset);
    });
    return static_cast<std::size_t>(loudest - samples.begin());
}

std::size_t onsetOf(std::span<const std::int16_t> samples, const Quiet& quiet) {
    // Named, not a structured binding: clang before 16 (the fuzz build's)
    // cannot capture one in a lambda.
    const double offset = quiet.offset;
    const double threshold = std::max(quietestOnset, standsOutAboveQuiet * quiet.deviation);
    const auto first = std::find_if(samples.begin(), samples.end(),
                                    [&](std::int16_t sample) { return std::abs(sample - offset) >= threshold; });
    // Speech that never stands out so: its loudest sample marks it.
    if (first == samples.end()) return loudestIn(samples, offset);
    const auto from = static_cast<std::size_t>(first - samples.begin());
    return from + loudestIn(samples.subspan(from, std::min(peakWithin, samples.size() - from)), offset);
}

}  // namespace

std::vector<std::int16_t> fromSpeechOnset(std::span<const std::int16_t> samples, std::size_t leadSamples) {
    if (samples.empty()) return {};
    const Quiet quiet = quietOf(samples);
    const std::size_t onset = onsetOf(samples, quiet);
    const std::size_t kept = std::min(onset, leadSamples);
    std::vector<std::int16_t> audio(leadSamples - kept, static_cast<std::int16_t>(std::lround(quiet.offset)));
    audio.insert(audio.end(), samples.begin() + static_cast<std::ptrdiff_t>(onset - kept), samples.end());
    return audio;
}

}  // namespace velmora
