#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dictation/ports/audio_format.h"
#include "speech/recognition/engine_audio.h"

struct SpeexResamplerState_;

namespace velmora {

// Turns captured audio (interleaved float, any rate and channel count) into
// what the engines decode: 16 kHz mono, as signed 16-bit or as float in
// [-1, 1]. Channels are averaged, then resampled with speexdsp at quality 5.
// One converter serves one output type.
class AudioConverter {
public:
    AudioConverter();
    ~AudioConverter();
    AudioConverter(const AudioConverter&) = delete;
    AudioConverter& operator=(const AudioConverter&) = delete;

    // Appends the converted samples to `out`. False when the format cannot
    // be resampled (no channels, or a rate speexdsp refuses).
    template <typename Sample>
    bool convert(std::span<const float> samples, AudioFormat format, std::vector<Sample>& out);
    // Appends what the resampler still holds back; call once the audio ended.
    template <typename Sample>
    void drain(std::vector<Sample>& out);

private:
    struct ResamplerDeleter {
        void operator()(SpeexResamplerState_* state) const;
    };

    template <typename Sample>
    bool useFormat(AudioFormat format, std::vector<Sample>& out);
    template <typename Sample>
    void resample(std::span<const float> mono, std::vector<Sample>& out);

    std::unique_ptr<SpeexResamplerState_, ResamplerDeleter> resampler_;
    AudioFormat format_;
    std::vector<float> mono_;
    std::vector<float> resampled_;
};

}  // namespace velmora
