// Any tokenizer file: the reader either refuses it or gives tokens whose
// length headers and bytes make up the file exactly, and the list handed to
// sherpa-onnx holds each token, decodable, behind its id. The real tokenizer
// is read whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "speech/moonshine/tokenizer_vocabulary.h"
#include "tests/fuzz/support/input_file.h"

namespace {

// Base64 as the plain table lookup, for the list's check.
std::string decodeBase64(std::string_view text) {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0) std::abort();
    std::string out;
    for (std::size_t at = 0; at < text.size(); at += 4) {
        std::uint32_t group = 0;
        int padding = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const auto digit = alphabet.find(text[at + i]);
            if (text[at + i] == '=') {
                ++padding;
            } else if (digit == std::string_view::npos || padding > 0) {
                std::abort();
            }
            group = group << 6 | (digit == std::string_view::npos ? 0 : static_cast<std::uint32_t>(digit));
        }
        for (int i = 0; i < 3 - padding; ++i) out.push_back(static_cast<char>(group >> (16 - 8 * i) & 0xff));
    }
    return out;
}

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

    const std::string list = velmora::sherpaTokenList(*vocabulary);
    std::size_t id = 0;
    for (std::size_t start = 0; start < list.size(); ++id) {
        const auto end = list.find('\n', start);
        if (end == std::string::npos || id >= vocabulary->size()) std::abort();
        const std::string_view line(list.data() + start, end - start);
        const auto space = line.find(' ');
        if (space == std::string_view::npos || line.substr(space + 1) != std::to_string(id)) std::abort();
        if (decodeBase64(line.substr(0, space)) != (*vocabulary)[id]) std::abort();
        start = end + 1;
    }
    if (id != vocabulary->size()) std::abort();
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
