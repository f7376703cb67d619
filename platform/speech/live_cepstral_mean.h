#pragma once

#include <cstdint>

struct ps_decoder_s;

namespace velmora {

// Streaming decoding normalises cepstra with a running mean that starts as
// the model's built-in one (-cmninit) weighted like 500 frames, and is first
// recomputed after 800 frames. Speech whose level differs from the model's
// training data decodes badly for those first seconds. This starts the mean
// from zero frames and recomputes it after every chunk instead, until the
// engine's own 800-frame window takes over.
class LiveCepstralMean {
public:
    // Call before the first audio is processed.
    explicit LiveCepstralMean(ps_decoder_s* decoder);
    // Call after every chunk passed to the decoder.
    void update();

private:
    ps_decoder_s* decoder_;
    std::int32_t lastFrameCount_ = 0;
    bool engineTookOver_ = false;
};

}  // namespace velmora
