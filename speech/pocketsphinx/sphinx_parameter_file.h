#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "speech/pocketsphinx/checked.h"

namespace velmora {

// How the counts before the values are laid out.
enum class ParameterLayout {
    // means, variances: codebooks, streams, densities, one length per stream.
    gaussians,
    // transition_matrices (matrices, from-states, to-states) and
    // mixture_weights (senones, streams, densities).
    threeDimensions,
};

// Whether the values are kept once checked; only small files need them.
enum class ParameterValues { checked, kept };

struct SphinxParameters {
    std::vector<std::int32_t> dimensions;  // the counts before the number of values
    std::vector<float> values;             // in file order, when kept
};

// A binary acoustic parameter file in the engine's "s3" layout: a text header
// of name/value lines up to "endhdr" (or, in the older layout, a version line
// and comments up to "*end_comment*"), a byte-order mark, 32-bit counts, the
// number of values and the 32-bit float values, then a checksum when the
// header names "chksum0", and nothing after. The engine ends the process when
// any of this is wrong, so every rule it applies while reading is checked.
Checked<SphinxParameters> readSphinxParameters(const std::filesystem::path& path, ParameterLayout layout,
                                               ParameterValues values);

}  // namespace velmora
