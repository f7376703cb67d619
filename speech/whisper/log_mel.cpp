/*
 * Computes log-mel features from audio samples. The constructor prepares what stays the same
 * between calls: the window, the mel filters and the FFT state. Each call then pads the audio,
 * transforms it frame by frame, weighs the power spectrum with the filters and scales the result
 * by its largest value. The transform's buffers are reused from frame to frame and call to call,
 * so two calls must not run on one object at once.
 */
#include "speech/whisper/log_mel.h"

#include <kissfft/kiss_fftr.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

// A real transform of 400 samples gives 201 distinct bins, 0 Hz to 8 kHz in steps of 40 Hz.
constexpr std::size_t fftBins = LogMel::windowSamples / 2 + 1;
constexpr double sampleRate = 16000.0;

// Slaney's mel scale: linear below 1 kHz, logarithmic above.
constexpr double linearHzPerMel = 200.0 / 3.0;
// 1000 Hz is 15 mel; both branches of the two functions below meet there.
constexpr double logStart = 1000.0 / linearHzPerMel;
const double logStep = std::log(6.4) / 27.0;

double melOf(double hz) { return hz < 1000.0 ? hz / linearHzPerMel : logStart + std::log(hz / 1000.0) / logStep; }
double hzOf(double mel) { return mel < logStart ? mel * linearHzPerMel : 1000.0 * std::exp(logStep * (mel - logStart)); }

}  // namespace

// kissfft's real transform: its state is this object's alone.
struct LogMel::Transform {
    std::vector<float> frame = std::vector<float>(windowSamples);
    std::vector<kiss_fft_cpx> spectrum = std::vector<kiss_fft_cpx>(fftBins);
    kiss_fftr_cfg state = kiss_fftr_alloc(static_cast<int>(windowSamples), 0, nullptr, nullptr);

    Transform() = default;
    // The state came from kissfft's own allocation, so kissfft frees it; copying is forbidden
    // because two owners would free it twice.
    ~Transform() { kiss_fftr_free(state); }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
};

LogMel::LogMel() : transform_(std::make_unique<Transform>()) {
    window_.resize(windowSamples);
    for (std::size_t i = 0; i < windowSamples; ++i) {  // periodic Hann
        window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / windowSamples));
    }
    // Triangles between bins + 2 points evenly spaced on the mel scale from
    // 0 Hz to 8 kHz, each scaled to unit area (2 / its width in Hz).
    std::vector<double> edges(bins + 2);
    // 8 kHz is about 45.25 mel, so the 82 edges lie about 0.56 mel apart.
    const double top = melOf(sampleRate / 2);
    for (std::size_t i = 0; i < edges.size(); ++i) edges[i] = hzOf(top * i / (bins + 1));
    for (std::size_t m = 0; m < bins; ++m) {
        // fftBins, one past the last bin, means that no weighted bin has been found yet.
        Filter filter{fftBins, {}};
        std::vector<float> weights(fftBins, 0.0f);
        for (std::size_t k = 0; k < fftBins; ++k) {
            const double hz = k * sampleRate / windowSamples;
            const double rising = (hz - edges[m]) / (edges[m + 1] - edges[m]);
            const double falling = (edges[m + 2] - hz) / (edges[m + 2] - edges[m + 1]);
            // The lower of the two slopes makes the triangle; outside it one of them is negative
            // and the weight becomes 0.
            const double weight = std::max(0.0, std::min(rising, falling)) * 2.0 / (edges[m + 2] - edges[m]);
            weights[k] = static_cast<float>(weight);
            if (weight > 0.0 && filter.first == fftBins) filter.first = k;
        }
        // A triangle that no bin falls into would keep the marker; it gets an empty weight list
        // instead, and its sum stays 0.
        if (filter.first == fftBins) filter.first = 0;
        std::size_t last = fftBins;
        while (last > filter.first && weights[last - 1] == 0.0f) --last;
        // Only the stretch of bins with weight is kept, so that features() skips the zeros.
        filter.weights.assign(weights.begin() + static_cast<std::ptrdiff_t>(filter.first),
                              weights.begin() + static_cast<std::ptrdiff_t>(last));
        filters_.push_back(std::move(filter));
    }
}

LogMel::~LogMel() = default;

std::vector<float> LogMel::features(std::span<const float> samples, std::size_t frames) {
    assert(frames > 0);
    if (transform_->state == nullptr) return {};  // out of memory at construction
    // The padded audio, reflected by half a window at both ends.
    const std::size_t length = frames * hopSamples;
    const std::size_t half = windowSamples / 2;
    std::vector<float> audio(length + 2 * half, 0.0f);
    const std::size_t taken = std::min(samples.size(), length);
    std::copy_n(samples.begin(), taken, audio.begin() + static_cast<std::ptrdiff_t>(half));
    // The edge sample itself is not repeated: the first pair copies audio[201] to audio[199]
    // around audio[200].
    for (std::size_t i = 1; i <= half; ++i) {
        audio[half - i] = audio[half + i];
        audio[half + length - 1 + i] = audio[half + length - 1 - i];
    }

    std::vector<float> out(bins * frames);
    std::vector<float> power(fftBins);
    auto& transform = *transform_;
    for (std::size_t t = 0; t < frames; ++t) {
        // Because of the half window in front, frame t is centred on sample t * 160 of the audio.
        const float* start = audio.data() + t * hopSamples;
        for (std::size_t i = 0; i < windowSamples; ++i) transform.frame[i] = start[i] * window_[i];
        kiss_fftr(transform.state, transform.frame.data(), transform.spectrum.data());
        for (std::size_t k = 0; k < fftBins; ++k) {
            const float re = transform.spectrum[k].r;
            const float im = transform.spectrum[k].i;
            power[k] = re * re + im * im;
        }
        for (std::size_t m = 0; m < bins; ++m) {
            const auto& filter = filters_[m];
            float sum = 0.0f;
            for (std::size_t j = 0; j < filter.weights.size(); ++j) sum += filter.weights[j] * power[filter.first + j];
            // The lower bound keeps the logarithm finite in silence: a sum of 0 gives -10.
            out[m * frames + t] = std::log10(std::max(sum, 1e-10f));
        }
    }
    // The largest value of the whole window sets the floor, so it must wait until every frame is
    // done. With a largest value of 1 the floor is -7, and the results run from -0.75 to 1.25.
    const float floor = *std::max_element(out.begin(), out.end()) - 8.0f;
    for (auto& value : out) value = (std::max(value, floor) + 4.0f) / 4.0f;
    return out;
}

}  // namespace velmora
