#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct ps_decoder_s;
struct fe_s;

namespace velmora {

// The second pass over an utterance that has ended: its audio decoded again
// as a whole, normalised by the cepstral mean of the utterance itself (as
// the engine's batch mode does) rather than by the live mean the first pass
// had learnt by then, which still moves early in a dictation.
//
// It runs on the decoder between two of its streaming utterances, through a
// front end of its own with the decoder's settings, so the decoder's own
// front end and live mean are left as they were. Frames go to the search one
// at a time, so a pass can be stopped between any two.
class WholeUtterancePass {
public:
    // Null when the engine cannot make a front end from the decoder's settings.
    static std::unique_ptr<WholeUtterancePass> create(ps_decoder_s* decoder);
    ~WholeUtterancePass();
    WholeUtterancePass(const WholeUtterancePass&) = delete;
    WholeUtterancePass& operator=(const WholeUtterancePass&) = delete;

    // The engine's best hypothesis for `samples` (16 kHz), possibly empty;
    // none on an engine error or once `stopped` returns true.
    std::optional<std::string> decode(std::span<const std::int16_t> samples, const std::function<bool()>& stopped);

private:
    WholeUtterancePass(ps_decoder_s* decoder, fe_s* frontEnd);

    bool computeCepstra(std::span<const std::int16_t> samples);
    bool subtractOwnMean();

    ps_decoder_s* decoder_;
    fe_s* frontEnd_;
    int frameShift_ = 0;     // samples between two frames
    std::size_t cepstrumSize_ = 0;
    std::vector<float> cepstra_;  // one row of cepstrumSize_ values per frame
    std::size_t frameCount_ = 0;
};

}  // namespace velmora
