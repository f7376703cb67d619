#pragma once

#include <cstdint>
#include <vector>

struct ps_decoder_s;

namespace velmora {

// The engine's running cepstral mean as it stood at one moment, so that
// audio decoded a second time (UtteranceSegmenter's realignment) is not
// counted in it twice.
class CepstralMeanState {
public:
    // Takes the decoder's current mean.
    explicit CepstralMeanState(ps_decoder_s* decoder);
    // Puts it back.
    void restore(ps_decoder_s* decoder) const;

private:
    std::vector<float> mean_;
    std::vector<float> sum_;
    std::int32_t frameCount_ = 0;
};

}  // namespace velmora
