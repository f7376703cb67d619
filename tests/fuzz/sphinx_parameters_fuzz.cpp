// Any acoustic parameter file (means, variances, transition matrices,
// mixture weights): the check refuses it or gives counts of at least one
// whose values, as many as the counts say, are all in the file. Debian's and
// the test data's real files pass.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "speech/pocketsphinx/sphinx_parameter_file.h"
#include "tests/fuzz/support/input_file.h"
#include "tests/fuzz/support/refusal.h"

namespace {

using velmora::ParameterLayout;

// The number of values the counts describe, by each layout's rule.
std::uint64_t valuesOf(const std::vector<std::int32_t>& counts, ParameterLayout layout) {
    if (layout == ParameterLayout::threeDimensions) {
        if (counts.size() != 3) std::abort();
        return std::uint64_t(counts[0]) * std::uint64_t(counts[1]) * std::uint64_t(counts[2]);
    }
    // codebooks, streams, densities, then one length per stream
    if (counts.size() < 3 || counts.size() != 3 + std::size_t(counts[1])) std::abort();
    std::uint64_t length = 0;
    for (std::size_t stream = 3; stream < counts.size(); ++stream) length += std::uint64_t(counts[stream]);
    return std::uint64_t(counts[0]) * std::uint64_t(counts[2]) * length;
}

void check(const std::filesystem::path& path, std::size_t size, ParameterLayout layout, bool mustAccept) {
    const auto checked = velmora::readSphinxParameters(path, layout, velmora::ParameterValues::kept);
    if (velmora::fuzzing::refused(checked, mustAccept)) return;
    for (const auto count : checked.facts->dimensions) {
        if (count < 1) std::abort();
    }
    const std::uint64_t values = valuesOf(checked.facts->dimensions, layout);
    if (checked.facts->values.size() != values) std::abort();
    // The byte-order mark, the counts, the number of values and the values.
    if (size < 4 + 4 * (checked.facts->dimensions.size() + 1) + 4 * values) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::pair<const char*, ParameterLayout> real[] = {
        {"/usr/share/pocketsphinx/model/en-us/en-us/means", ParameterLayout::gaussians},
        {"/usr/share/pocketsphinx/model/en-us/en-us/variances", ParameterLayout::gaussians},
        {"/usr/share/pocketsphinx/model/en-us/en-us/transition_matrices", ParameterLayout::threeDimensions},
        {"/usr/share/pocketsphinx/test/data/an4_ci_cont/means", ParameterLayout::gaussians},
        {"/usr/share/pocketsphinx/test/data/an4_ci_cont/mixture_weights", ParameterLayout::threeDimensions},
        {"/usr/share/pocketsphinx/test/data/an4_ci_cont/transition_matrices", ParameterLayout::threeDimensions},
    };
    for (const auto& [path, layout] : real) check(path, velmora::fuzzing::contentsOf(path).size(), layout, true);
    return 0;
}

// The first byte picks the layout (even: Gaussians); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto layout = data[0] % 2 == 0 ? ParameterLayout::gaussians : ParameterLayout::threeDimensions;
    check(velmora::fuzzing::scratchInput().holding(data + 1, size - 1), size - 1, layout, false);
    return 0;
}
