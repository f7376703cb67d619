// Any model definition file, binary or text: the check refuses it or gives
// facts the engine can work with (base phones sorted and holding the silence
// phone, one to five states per phone, 16-bit senone ids, transition
// matrices), in a binary file every phone has its entry, and in a text file
// every line the engine parses fits its buffer. Debian's and the test data's
// real files pass.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "speech/pocketsphinx/model_definition.h"
#include "tests/fuzz/support/file_check_target.h"
#include "tests/fuzz/support/refusal.h"

namespace velmora::fuzzing {

void checkFile(const std::filesystem::path& path, std::string_view bytes, bool mustAccept) {
    const auto checked = velmora::readModelDefinition(path);
    if (velmora::fuzzing::refused(checked, mustAccept)) return;
    const auto& facts = *checked.facts;
    if (facts.basePhones.empty() || facts.phones < static_cast<std::int64_t>(facts.basePhones.size())) std::abort();
    for (std::size_t i = 1; i < facts.basePhones.size(); ++i) {
        if (!(facts.basePhones[i - 1] < facts.basePhones[i]) && facts.basePhones[i - 1] != facts.basePhones[i]) {
            std::abort();
        }
    }
    bool silence = false;
    for (const auto& phone : facts.basePhones) silence = silence || phone == "SIL";
    if (!silence) std::abort();
    if (facts.statesPerPhone < 1 || facts.statesPerPhone > velmora::maximumStatesPerPhone) std::abort();
    if (facts.senones < 1 || facts.senones > 32767 || facts.transitionMatrices < 1) std::abort();
    // Binary: 12 bytes per phone; text: a line per phone.
    const bool binary = bytes.starts_with("BMDF") || bytes.starts_with("FDMB");
    const std::uint64_t least = binary ? 12 * static_cast<std::uint64_t>(facts.phones)
                                       : 2 * static_cast<std::uint64_t>(facts.phones);
    if (bytes.size() < least) std::abort();
    if (!binary) {
        // The engine reads the header and the phone table's lines into a
        // 1024-byte buffer; what follows the table it does not parse. The
        // header is at least its version and six counts (a count may repeat).
        std::int64_t readLines = 0;
        const std::int64_t headerAndTable = 7 + facts.phones;
        for (std::size_t start = 0; start < bytes.size() && readLines < headerAndTable;) {
            const auto end = std::min(bytes.find('\n', start), bytes.size());
            if (end - start > 1022) std::abort();
            if (bytes[start] != '#') ++readLines;
            start = end + 1;
        }
    }
}

std::vector<std::filesystem::path> realFiles() {
    return {"/usr/share/pocketsphinx/model/en-us/en-us/mdef",
            "/usr/share/pocketsphinx/test/data/an4_ci_cont/mdef",
            "/usr/share/pocketsphinx/test/data/tidigits/hmm/mdef"};
}

}  // namespace velmora::fuzzing
