// Any language model file: the check refuses it or it is a binary trie of
// order one to three whose word strings end the file, NUL-terminated, at
// least one per unigram. Debian's and the test data's real files pass.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "speech/pocketsphinx/language_model_file.h"
#include "tests/fuzz/support/file_check_target.h"
#include "tests/fuzz/support/refusal.h"

namespace {

constexpr std::string_view header = "Trie Language Model";

}  // namespace

namespace velmora::fuzzing {

void checkFile(const std::filesystem::path& path, std::string_view bytes, bool mustAccept) {
    if (velmora::fuzzing::refused(velmora::languageModelFault(path), mustAccept)) return;
    if (!bytes.starts_with(header) || bytes.size() < header.size() + 5) std::abort();
    const auto order = static_cast<unsigned char>(bytes[header.size()]);
    if (order < 1 || order > 3) std::abort();
    std::uint32_t unigrams = 0;
    std::memcpy(&unigrams, bytes.data() + header.size() + 1, 4);
    if (unigrams < 1 || bytes.back() != '\0') std::abort();
    if (static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\0')) < unigrams) std::abort();
}

std::vector<std::filesystem::path> realFiles() {
    return {"/usr/share/pocketsphinx/model/en-us/en-us.lm.bin",
            "/usr/share/pocketsphinx/model/en-us/en-us-phone.lm.bin",
            "/usr/share/pocketsphinx/test/data/turtle.lm.bin",
            "/usr/share/pocketsphinx/test/data/tidigits/lm/tidigits.lm.bin"};
}

}  // namespace velmora::fuzzing
