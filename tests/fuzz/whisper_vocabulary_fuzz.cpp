// Any vocab.json or added_tokens.json: the readers either refuse it or give
// ids in range; and any bytes the decoder's tokens put together become
// valid UTF-8 that keeps every valid character.
#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "speech/whisper/whisper_vocabulary.h"

namespace {

bool validUtf8(std::string_view text) {
    auto rest = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    auto left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t character = 0;
        const auto length = utf8proc_iterate(rest, left, &character);
        if (length <= 0) return false;
        rest += length;
        left -= length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const auto vocabulary = velmora::readWhisperVocabulary(input)) {
        if (vocabulary->empty() || vocabulary->size() > (1u << 17)) std::abort();
    }
    if (const auto tokens = velmora::readAddedTokens(input)) {
        for (const auto& [name, id] : *tokens) {
            if (id < 0 || id >= (1 << 17)) std::abort();
        }
    }
    const auto text = velmora::utf8TextOf(input);
    if (!validUtf8(text) || text.size() > input.size()) std::abort();
    if (validUtf8(input) && text != input) std::abort();
    return 0;
}
