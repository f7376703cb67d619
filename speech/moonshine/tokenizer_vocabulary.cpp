#include "speech/moonshine/tokenizer_vocabulary.h"

#include <array>
#include <cstdint>

namespace velmora {

namespace {

std::string base64(std::string_view bytes) {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            group = (group << 8) | (i < count ? static_cast<unsigned char>(bytes[at + i]) : 0u);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            out += i <= count ? alphabet[(group >> (18 - 6 * i)) & 0x3f] : '=';
        }
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::string>> readTokenizerVocabulary(std::string_view bytes) {
    std::vector<std::string> vocabulary;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t length = static_cast<unsigned char>(bytes[at++]);
        if (length >= 128) {
            if (at == bytes.size()) return std::nullopt;
            length = (length - 128) + 128 * static_cast<unsigned char>(bytes[at++]);
        }
        if (length > bytes.size() - at) return std::nullopt;
        vocabulary.emplace_back(bytes.substr(at, length));
        at += length;
    }
    return vocabulary;
}

std::string sherpaTokenList(const std::vector<std::string>& vocabulary) {
    std::string list;
    for (std::size_t id = 0; id < vocabulary.size(); ++id) {
        list += base64(vocabulary[id]);
        list += ' ';
        list += std::to_string(id);
        list += '\n';
    }
    return list;
}

}  // namespace velmora
