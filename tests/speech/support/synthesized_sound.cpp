/*
 * Runs sox through a shell pipe and reads its raw 32-bit floats block by block until the output
 * ends.
 */
#include "tests/speech/support/synthesized_sound.h"

#include <cstdio>
#include <iterator>

namespace velmora::testing {

std::vector<float> synthesized(const std::string& effects) {
    const std::string command =
        "sox -R -q -n -r 16000 -c 1 -t raw -e floating-point -b 32 - " + effects + " 2>/dev/null";
    std::vector<float> samples;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return samples;
    float block[4096];
    for (std::size_t count; (count = std::fread(block, sizeof(float), std::size(block), pipe)) > 0;) {
        samples.insert(samples.end(), block, block + count);
    }
    // The exit status is known only here; on failure, samples already read are dropped, so no
    // partial sound is returned.
    if (pclose(pipe) != 0) samples.clear();
    return samples;
}

}  // namespace velmora::testing
