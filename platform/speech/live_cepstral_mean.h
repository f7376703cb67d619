#pragma once

#include <cstdint>

struct ps_decoder_s;

namespace velmora {

// Streaming decoding normalises cepstra with a running mean that starts as
// the model's built-in one (-cmninit), counted as 500 frames of speech, so a
// speaker whose level differs from the model's training data is decoded
// badly for many seconds. This starts the count at zero and recomputes the
// mean after every frame instead, until the engine's own 800-frame window
// (CMN_WIN_HWM) takes over.
class LiveCepstralMean {
public:
    // Call before the first audio is processed.
    explicit LiveCepstralMean(ps_decoder_s* decoder);
    // Call after every frame passed to the decoder.
    void update();
    // Whether update() still changes the mean: until then the decoder is fed
    // frame by frame.
    bool learning() const { return !engineTookOver_; }
    // Call when the mean was put back to an earlier state (CepstralMeanState).
    void rewound();

private:
    ps_decoder_s* decoder_;
    std::int32_t lastFrameCount_ = 0;
    bool engineTookOver_ = false;
};

}  // namespace velmora
