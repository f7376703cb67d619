/*
 * Reads and writes the running cepstral mean inside the decoder's own feature state, so a change
 * here acts on the next frames decoded. One class saves and restores it, one relearns it from a
 * count of zero, one switches its use off for a scope. After a restore, rewound() must run before
 * the next update().
 */
#include "speech/pocketsphinx/cepstral_mean.h"

#include <algorithm>

#include "speech/pocketsphinx/engine_cepstra.h"

namespace velmora {

void CepstralMeanState::take(ps_decoder_s* decoder) {
    const cmn_t* cmn = cepstralMeanOf(decoder);
    mean_.assign(cmn->cmn_mean, cmn->cmn_mean + cmn->veclen);
    sum_.assign(cmn->sum, cmn->sum + cmn->veclen);
    frameCount_ = cmn->nframe;
}

// Needs an earlier take() from a decoder with the same vector length, since the saved sizes decide
// how much is written.
void CepstralMeanState::restore(ps_decoder_s* decoder) const {
    cmn_t* cmn = cepstralMeanOf(decoder);
    std::copy(mean_.begin(), mean_.end(), cmn->cmn_mean);
    std::copy(sum_.begin(), sum_.end(), cmn->sum);
    cmn->nframe = frameCount_;
}

LiveCepstralMean::LiveCepstralMean(ps_decoder_s* decoder) : decoder_(decoder) {
    cmn_t* cmn = cepstralMeanOf(decoder_);
    std::fill(cmn->sum, cmn->sum + cmn->veclen, mfcc_t{0});
    cmn->nframe = 0;
}

void LiveCepstralMean::update() {
    if (engineTookOver_) return;
    cmn_t* cmn = cepstralMeanOf(decoder_);
    // The engine shrinks the count back to its window once it passes the
    // high-water mark; from then on its own updates are good enough.
    if (cmn->nframe < lastFrameCount_ || cmn->nframe >= CMN_WIN_HWM) {
        engineTookOver_ = true;
        return;
    }
    lastFrameCount_ = cmn->nframe;
    if (cmn->nframe > 0) cmn_live_update(cmn);
}

// Without this, a count put back from 200 to 120 would look like the engine's own shrink at the
// next update() and end the learning.
void LiveCepstralMean::rewound() { lastFrameCount_ = cepstralMeanOf(decoder_)->nframe; }

CepstralMeanOff::CepstralMeanOff(ps_decoder_s* decoder) : decoder_(decoder), type_(ps_get_feat(decoder)->cmn) {
    ps_get_feat(decoder_)->cmn = CMN_NONE;
}

CepstralMeanOff::~CepstralMeanOff() { ps_get_feat(decoder_)->cmn = static_cast<cmn_type_t>(type_); }

}  // namespace velmora
