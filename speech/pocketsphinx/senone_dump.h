#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace velmora {

// The shape the rest of the model gives the senone dump.
struct SenoneDumpShape {
    std::int32_t streams = 0;    // feature streams of the Gaussians
    std::int32_t densities = 0;  // densities per codebook
    std::int32_t senones = 0;    // of the model definition
};

// Checks a compressed mixture weight file ("sendump"): length-prefixed
// header strings up to an empty one, optional settings among them
// ("feature_count", "mixture_count", "model_count", "cluster_count",
// "cluster_bits"), the row and column counts when unclustered, and one byte
// (or half a byte) per stream, density and senone. The engine maps the file
// into memory and indexes it without checking its length, and reads each
// header string into a 1000-byte buffer. A fault phrase, or empty.
std::string senoneDumpFault(const std::filesystem::path& path, const SenoneDumpShape& shape);

}  // namespace velmora
