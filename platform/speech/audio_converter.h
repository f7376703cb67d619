#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio_format.h"

struct SpeexResamplerState_;

namespace velmora {

// Turns captured audio (interleaved float, any rate and channel count) into
// what the engine decodes: 16 kHz mono signed 16-bit. Channels are averaged,
// then resampled with speexdsp at quality 5.
class AudioConverter {
public:
    static constexpr std::uint32_t outputRate = 16000;

    AudioConverter();
    ~AudioConverter();
    AudioConverter(const AudioConverter&) = delete;
    AudioConverter& operator=(const AudioConverter&) = delete;

    // Appends the converted samples to `out`. False when the format cannot
    // be resampled (no channels, or a rate speexdsp refuses).
    bool convert(std::span<const float> samples, AudioFormat format, std::vector<std::int16_t>& out);
    // Appends what the resampler still holds back; call once the audio ended.
    void drain(std::vector<std::int16_t>& out);

private:
    struct ResamplerDeleter {
        void operator()(SpeexResamplerState_* state) const;
    };

    bool useFormat(AudioFormat format, std::vector<std::int16_t>& out);
    void resample(std::span<const float> mono, std::vector<std::int16_t>& out);

    std::unique_ptr<SpeexResamplerState_, ResamplerDeleter> resampler_;
    AudioFormat format_;
    std::vector<float> mono_;
    std::vector<float> resampled_;
};

}  // namespace velmora
