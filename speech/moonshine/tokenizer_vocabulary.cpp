/*
 * Reads a token list into strings indexed by id, and joins the strings of decoded ids into text.
 */
#include "speech/moonshine/tokenizer_vocabulary.h"

namespace velmora {

std::optional<std::vector<std::string>> readTokenizerVocabulary(std::string_view bytes) {
    std::vector<std::string> vocabulary;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t length = static_cast<unsigned char>(bytes[at++]);
        if (length >= 128) {
            if (at == bytes.size()) return std::nullopt;
            // Bytes 131 and 2 give (131 - 128) + 128 * 2 = 259.
            length = (length - 128) + 128 * static_cast<unsigned char>(bytes[at++]);
        }
        // Compared with what is left, so a length equal to the remainder still passes.
        if (length > bytes.size() - at) return std::nullopt;
        vocabulary.emplace_back(bytes.substr(at, length));
        at += length;
    }
    return vocabulary;
}

std::string tokenText(const std::vector<std::string>& vocabulary, std::span<const std::int32_t> ids) {
    static constexpr std::string_view wordStart = "\u2581";
    constexpr std::int32_t controlTokens = 3;
    std::string text;
    for (const auto id : ids) {
        if (id < controlTokens || static_cast<std::size_t>(id) >= vocabulary.size()) continue;
        const std::string_view token = vocabulary[static_cast<std::size_t>(id)];
        for (std::size_t at = 0; at < token.size();) {
            // The mark is several bytes long, so it is matched as a whole, and other bytes are
            // copied one by one. Near the token's end substr comes back shorter and cannot match.
            if (token.substr(at, wordStart.size()) == wordStart) {
                text += ' ';
                at += wordStart.size();
            } else {
                text += token[at++];
            }
        }
    }
    return text;
}

}  // namespace velmora
