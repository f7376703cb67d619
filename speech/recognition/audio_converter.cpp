/*
 * Averages the channels into mono_, then runs that through a speexdsp resampler and appends the
 * result to the caller's vector. The resampler is kept between calls because its filter carries
 * history from one chunk to the next; a change of rate or channel count replaces it.
 */
#include "speech/recognition/audio_converter.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr int resamplerQuality = 5;

template <typename Sample>
Sample fromFloat(float sample);

template <>
std::int16_t fromFloat<std::int16_t>(float sample) {
    // The resampler's filter can overshoot full scale, and an unclamped value would not fit 16
    // bits: 1.2 is clamped to 1.0 and gives 32767.
    return static_cast<std::int16_t>(std::lrint(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

template <>
float fromFloat<float>(float sample) {
    return std::clamp(sample, -1.0f, 1.0f);
}

// A captured sample as the resampler may take it: full scale at most, and
// silence for one that is not a number. An infinite or NaN sample would stay
// in the resampler's filter state, and every later output would be NaN.
float sane(float sample) { return std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f; }

}  // namespace

void AudioConverter::ResamplerDeleter::operator()(SpeexResamplerState_* state) const {
    speex_resampler_destroy(state);
}

AudioConverter::AudioConverter() = default;
AudioConverter::~AudioConverter() = default;

template <typename Sample>
bool AudioConverter::convert(std::span<const float> samples, AudioFormat format, std::vector<Sample>& out) {
    // Returns before the format is looked at, so an empty chunk neither fails nor replaces the
    // resampler.
    if (samples.empty()) return true;
    if (!useFormat(format, out)) return false;

    const std::size_t channels = format.channelCount;
    // Rounds down: 7 stereo samples make 3 frames, and the last sample is dropped.
    const std::size_t frames = samples.size() / channels;
    mono_.resize(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (std::size_t channel = 0; channel < channels; ++channel) sum += sane(samples[frame * channels + channel]);
        mono_[frame] = sum / static_cast<float>(channels);
    }
    resample(mono_, out);
    return true;
}

template <typename Sample>
void AudioConverter::drain(std::vector<Sample>& out) {
    if (!resampler_) return;
    // As much silence as the filter delays its input pushes the last real samples out.
    const std::vector<float> silence(static_cast<std::size_t>(speex_resampler_get_input_latency(resampler_.get())));
    resample(silence, out);
}

// A new capture format starts a new resampler, after flushing the old one.
template <typename Sample>
bool AudioConverter::useFormat(AudioFormat format, std::vector<Sample>& out) {
    if (resampler_ && format.sampleRate == format_.sampleRate && format.channelCount == format_.channelCount) {
        return true;
    }
    // The old tail goes out before any new audio, which keeps out in time order. After the reset,
    // a refused format leaves no resampler, so the next call tries afresh.
    drain(out);
    resampler_.reset();
    const auto rate = std::lround(format.sampleRate);
    if (format.channelCount == 0 || rate <= 0 || rate > 1'000'000) return false;

    int error = RESAMPLER_ERR_SUCCESS;
    resampler_.reset(speex_resampler_init(1, static_cast<spx_uint32_t>(rate), engineSampleRate, resamplerQuality, &error));
    if (!resampler_ || error != RESAMPLER_ERR_SUCCESS) {
        resampler_.reset();
        return false;
    }
    // Skips the filter's initial delay, so the output starts with the captured audio rather than
    // with padding.
    speex_resampler_skip_zeros(resampler_.get());
    format_ = format;
    return true;
}

template <typename Sample>
void AudioConverter::resample(std::span<const float> mono, std::vector<Sample>& out) {
    spx_uint32_t inRate = 0;
    spx_uint32_t outRate = 0;
    speex_resampler_get_rate(resampler_.get(), &inRate, &outRate);
    // 4800 samples at 48000 Hz become 1600 at 16000 Hz; the 64 more leave room for rounding.
    resampled_.resize(mono.size() * outRate / inRate + 64);

    while (!mono.empty()) {
        auto consumed = static_cast<spx_uint32_t>(mono.size());
        auto produced = static_cast<spx_uint32_t>(resampled_.size());
        speex_resampler_process_float(resampler_.get(), 0, mono.data(), &consumed, resampled_.data(), &produced);
        std::transform(resampled_.begin(), resampled_.begin() + produced, std::back_inserter(out), fromFloat<Sample>);
        mono = mono.subspan(consumed);
        if (consumed == 0 && produced == 0) break;
    }
}

// The template bodies are in this file alone, so other files can link only these two sample types.
template bool AudioConverter::convert(std::span<const float>, AudioFormat, std::vector<std::int16_t>&);
template bool AudioConverter::convert(std::span<const float>, AudioFormat, std::vector<float>&);
template void AudioConverter::drain(std::vector<std::int16_t>&);
template void AudioConverter::drain(std::vector<float>&);

}  // namespace velmora
