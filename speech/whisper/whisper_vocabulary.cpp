/*
 * Reads Whisper's JSON token files and turns token bytes back into text. Both readers go through
 * one check of the names and ids; the vocabulary's names are then decoded from the byte alphabet
 * into a table indexed by id, while added tokens keep their names as written. A single token may
 * hold only part of a character, so the bytes of neighbouring tokens have to be joined before
 * utf8TextOf sees them, or the parts are dropped.
 */
#include "speech/whisper/whisper_vocabulary.h"

#include <utf8proc.h>

#include <array>
#include <nlohmann/json.hpp>

namespace velmora {

namespace {

// Far more than Whisper's 51865 tokens, so no file makes a huge table.
constexpr std::int32_t idLimit = 1 << 17;

// GPT-2's byte alphabet, undone: the printable Latin-1 characters stand for
// themselves; the other 68 byte values are 256, 257, ... in byte order.
std::array<int, 324> byteOfCharacter() {
    // 324 is 256 plus the 68 characters beyond Latin-1. Entries left at -1, such as the space
    // itself, are characters the alphabet never writes.
    std::array<int, 324> byteOf{};
    byteOf.fill(-1);
    int next = 256;
    for (int byte = 0; byte < 256; ++byte) {
        const bool printable = (byte >= 0x21 && byte <= 0x7e) || (byte >= 0xa1 && byte <= 0xac) || byte >= 0xae;
        // The space, byte 0x20, comes after 32 unprintable bytes, so it is written as character
        // 256 + 32 = 288 (U+0120).
        byteOf[static_cast<std::size_t>(printable ? byte : next++)] = byte;
    }
    return byteOf;
}

std::optional<std::string> bytesOfToken(std::string_view text) {
    static const auto byteOf = byteOfCharacter();
    std::string bytes;
    auto rest = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    auto left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t character = 0;
        const auto length = utf8proc_iterate(rest, left, &character);
        // The range tests must come before the lookup, which would otherwise read outside the
        // table. One foreign character refuses the whole token.
        if (length <= 0 || character < 0 || static_cast<std::size_t>(character) >= byteOf.size() ||
            byteOf[static_cast<std::size_t>(character)] < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(byteOf[static_cast<std::size_t>(character)]));
        rest += length;
        left -= length;
    }
    return bytes;
}

// The object of names to ids, or none.
std::optional<nlohmann::json> idObject(std::string_view json) {
    // With exceptions turned off, malformed JSON comes back as a discarded value instead of
    // throwing.
    auto parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    for (const auto& [name, id] : parsed.items()) {
        // Compared as 64 bits, so a huge id is refused rather than narrowed into a valid one.
        // Callers rely on this bound when they resize by id or cast to 32 bits.
        if (!id.is_number_integer() || id.get<std::int64_t>() < 0 || id.get<std::int64_t>() >= idLimit) {
            return std::nullopt;
        }
    }
    return parsed;
}

}  // namespace

std::optional<std::vector<std::string>> readWhisperVocabulary(std::string_view json) {
    const auto object = idObject(json);
    if (!object || object->empty()) return std::nullopt;
    std::vector<std::optional<std::string>> byId;
    for (const auto& [name, value] : object->items()) {
        const auto id = static_cast<std::size_t>(value.get<std::int64_t>());
        // Ids may come in any order, so the table grows to the highest seen so far.
        if (id >= byId.size()) byId.resize(id + 1);
        // Two names for one id refuse the file. The optional tells an id already taken by an empty
        // name from one not yet seen.
        if (byId[id]) return std::nullopt;
        auto bytes = bytesOfToken(name);
        if (!bytes) return std::nullopt;
        byId[id] = std::move(*bytes);
    }
    std::vector<std::string> vocabulary;
    vocabulary.reserve(byId.size());
    // Ids that no name claimed become empty strings, so each position still equals its id.
    for (auto& bytes : byId) vocabulary.push_back(bytes ? std::move(*bytes) : std::string());
    return vocabulary;
}

std::optional<std::map<std::string, std::int32_t, std::less<>>> readAddedTokens(std::string_view json) {
    const auto object = idObject(json);
    // An empty object is accepted here, unlike in the vocabulary.
    if (!object) return std::nullopt;
    std::map<std::string, std::int32_t, std::less<>> tokens;
    for (const auto& [name, id] : object->items()) tokens.emplace(name, id.get<std::int32_t>());
    return tokens;
}

std::string utf8TextOf(std::string_view bytes) {
    std::string text;
    auto rest = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data());
    auto left = static_cast<utf8proc_ssize_t>(bytes.size());
    while (left > 0) {
        utf8proc_int32_t character = 0;
        const auto length = utf8proc_iterate(rest, left, &character);
        if (length > 0 && character >= 0) {
            text.append(reinterpret_cast<const char*>(rest), static_cast<std::size_t>(length));
            rest += length;
            left -= length;
        } else {  // not a character here: skip one byte and look again
            // The bytes 'a', 0xC3, 'b' give "ab": 0xC3 opens a character that 'b' cannot complete,
            // so it alone is skipped and 'b' is read afresh.
            ++rest;
            --left;
        }
    }
    return text;
}

}  // namespace velmora
