#include "platform/speech/live_cepstral_mean.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>

#include <algorithm>

namespace velmora {

namespace {

cmn_t* meanOf(ps_decoder_t* decoder) { return ps_get_feat(decoder)->cmn_struct; }

}  // namespace

LiveCepstralMean::LiveCepstralMean(ps_decoder_s* decoder) : decoder_(decoder) {
    cmn_t* cmn = meanOf(decoder_);
    std::fill(cmn->sum, cmn->sum + cmn->veclen, mfcc_t{0});
    cmn->nframe = 0;
}

void LiveCepstralMean::update() {
    if (engineTookOver_) return;
    cmn_t* cmn = meanOf(decoder_);
    // The engine shrinks the count back to its window once it passes the
    // high-water mark; from then on its own updates are good enough.
    if (cmn->nframe < lastFrameCount_ || cmn->nframe >= CMN_WIN_HWM) {
        engineTookOver_ = true;
        return;
    }
    lastFrameCount_ = cmn->nframe;
    if (cmn->nframe > 0) cmn_live_update(cmn);
}

void LiveCepstralMean::rewound() { lastFrameCount_ = meanOf(decoder_)->nframe; }

}  // namespace velmora

