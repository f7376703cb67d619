// Any tokenizer file: the reader either refuses it or gives tokens whose
// length headers and bytes make up the file exactly, and whose text is made
// without a fault. The real tokenizer is read whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "speech/moonshine/tokenizer_vocabulary.h"
#include "tests/fuzz/support/input_file.h"

namespace {

// A token's length as the file gives it: one byte below 128, else two.
std::size_t headerBytes(std::size_t length) { return length < 128 ? 1 : 2; }

void check(std::string_view bytes, bool mustAccept) {
    const auto vocabulary = velmora::readTokenizerVocabulary(bytes);
    if (!vocabulary) {
        if (mustAccept) std::abort();
        return;
    }
    // Headers and tokens cover the file: nothing skipped, nothing past it.
    // A two-byte header may also give a length below 128.
    std::size_t least = 0, most = 0;
    for (const auto& token : *vocabulary) {
        if (token.size() >= 32768) std::abort();
        least += headerBytes(token.size()) + token.size();
        most += 2 + token.size();
    }
    if (bytes.size() < least || bytes.size() > most) std::abort();

    // The text of every id, and of one past the end, which gives nothing:
    // no longer than the tokens' bytes; no token's own text keeps a
    // word-start mark.
    std::vector<std::int32_t> ids;
    std::size_t bytesOfAll = 0;
    for (std::size_t id = 0; id <= vocabulary->size(); ++id) {
        ids.push_back(static_cast<std::int32_t>(id));
        if (id < vocabulary->size()) bytesOfAll += (*vocabulary)[id].size();
    }
    if (velmora::tokenText(*vocabulary, ids).size() > bytesOfAll) std::abort();
    for (std::size_t id = 3; id < vocabulary->size(); ++id) {
        const std::int32_t one[] = {static_cast<std::int32_t>(id)};
        if (velmora::tokenText(*vocabulary, one).find("\u2581") != std::string::npos) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    check(velmora::fuzzing::contentsOf(VELMORA_ENGLISH_MODEL "/tokenizer.bin"), true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check(std::string_view(reinterpret_cast<const char*>(data), size), false);
    return 0;
}
