/*
 * Copies the decoder's running mean, its sum and its frame count out of the engine and back. The
 * three are saved and restored together, because later updates of the mean build on the sum and
 * the count.
 */
#include "platform/speech/cepstral_mean_state.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>

#include <algorithm>
#include <type_traits>

namespace velmora {

namespace {

static_assert(std::is_same_v<mfcc_t, float>, "the engine is built with floating-point cepstra");

cmn_t* meanOf(ps_decoder_t* decoder) { return ps_get_feat(decoder)->cmn_struct; }

}  // namespace

CepstralMeanState::CepstralMeanState(ps_decoder_s* decoder) {
    const cmn_t* cmn = meanOf(decoder);
    mean_.assign(cmn->cmn_mean, cmn->cmn_mean + cmn->veclen);
    sum_.assign(cmn->sum, cmn->sum + cmn->veclen);
    frameCount_ = cmn->nframe;
}

// The decoder's vector length must equal the saved one, since the copies run for the saved length.
void CepstralMeanState::restore(ps_decoder_s* decoder) const {
    cmn_t* cmn = meanOf(decoder);
    std::copy(mean_.begin(), mean_.end(), cmn->cmn_mean);
    std::copy(sum_.begin(), sum_.end(), cmn->sum);
    cmn->nframe = frameCount_;
}

}  // namespace velmora
