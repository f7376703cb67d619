#pragma once

#include <cstdint>
#include <vector>

struct ps_decoder_s;

namespace velmora {

// The engine's running cepstral mean as it stood at one moment, so that
// audio decoded a second time (UtteranceSegmenter's realignment) is not
// counted in it twice. Taken at every utterance's start into the same
// storage.
class CepstralMeanState {
public:
    // Takes the decoder's current mean.
    void take(ps_decoder_s* decoder);
    // Puts it back.
    void restore(ps_decoder_s* decoder) const;

private:
    std::vector<float> mean_;
    std::vector<float> sum_;
    std::int32_t frameCount_ = 0;
};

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

// For its lifetime the decoder applies no cepstral mean of its own (its
// caller hands it normalised frames); its running mean stays untouched.
class CepstralMeanOff {
public:
    explicit CepstralMeanOff(ps_decoder_s* decoder);
    ~CepstralMeanOff();
    CepstralMeanOff(const CepstralMeanOff&) = delete;
    CepstralMeanOff& operator=(const CepstralMeanOff&) = delete;

private:
    ps_decoder_s* decoder_;
    int type_;  // the engine's cmn_type_t
};

}  // namespace velmora
