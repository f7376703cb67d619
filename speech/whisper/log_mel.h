#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace velmora {

// Whisper's front end: 80 log-mel bins of 16 kHz audio, a 25 ms Hann window
// every 10 ms (400-point FFT, the audio reflected at both ends, the last
// frame dropped), Slaney's mel filters up to 8 kHz, log10 of the power
// floored at 1e-10, everything within 8 of the largest value, then
// (x + 4) / 4. The audio is padded with zeros to `frames` * 10 ms first, as
// the model heard it in training. The result is [bin][frame], row by row, as
// the encoder takes it. One object per thread.
class LogMel {
public:
    static constexpr std::size_t bins = 80;
    static constexpr std::size_t hopSamples = 160;
    static constexpr std::size_t windowSamples = 400;

    LogMel();
    ~LogMel();
    LogMel(const LogMel&) = delete;
    LogMel& operator=(const LogMel&) = delete;

    // Audio longer than `frames` * 10 ms is cut at that length. Empty when
    // the transform could not be set up (no memory).
    std::vector<float> features(std::span<const float> samples, std::size_t frames);

private:
    struct Filter {
        std::size_t first;            // the first FFT bin it weighs
        std::vector<float> weights;   // from `first` on
    };
    std::vector<Filter> filters_;
    std::vector<float> window_;
    struct Transform;
    std::unique_ptr<Transform> transform_;
};

}  // namespace velmora
