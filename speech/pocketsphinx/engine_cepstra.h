#pragma once

// The engine's cepstra and its running cepstral mean, for the files that
// reach into the decoder's feature computation.
#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>

#include <type_traits>

namespace velmora {

// Cepstra are kept as float rows and handed to the engine as its own.
static_assert(std::is_same_v<mfcc_t, float>, "the engine is built with floating-point cepstra");

inline cmn_t* cepstralMeanOf(ps_decoder_t* decoder) { return ps_get_feat(decoder)->cmn_struct; }

}  // namespace velmora
