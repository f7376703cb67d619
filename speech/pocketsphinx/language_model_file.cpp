#include "speech/pocketsphinx/language_model_file.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "speech/pocketsphinx/model_bytes.h"

namespace velmora {

namespace {

constexpr std::string_view trieHeader = "Trie Language Model";
// The engine keeps counts for up to trigrams.
constexpr std::uint8_t highestOrder = 3;
// Word and n-gram indices are packed into 25 bits.
constexpr std::uint32_t mostEntries = 1u << 25;
constexpr std::uint64_t unigramBytes = 12;  // float probability, float backoff, uint32 first successor
// Probabilities (and backoffs below the highest order) are quantised into
// 16-bit bins, each table 2^16 floats.
constexpr std::uint64_t quantTableBytes = (1u << 16) * 4;

std::uint64_t bitsFor(std::uint64_t largest) {
    std::uint64_t bits = 0;
    while (largest >> bits) ++bits;
    return bits;
}

// A bit-packed array of entries (word index plus `payloadBits`), with a
// trailing entry and eight bytes of slack, as the engine lays it out.
std::uint64_t packedBytes(std::uint64_t entries, std::uint64_t vocabulary, std::uint64_t payloadBits) {
    const std::uint64_t entryBits = bitsFor(vocabulary) + payloadBits;
    return ((1 + entries) * entryBits + 7) / 8 + 8;
}

}  // namespace

std::string languageModelFault(const std::filesystem::path& path) {
    const auto size = fileSize(path);
    const auto head = readFilePart(path, 0, trieHeader.size() + 1 + 4 * highestOrder);
    if (!size || !head) return "cannot be read";
    if (!head->text().starts_with(trieHeader)) return "is not a binary trie language model";
    ByteCursor cursor(head->view());
    cursor.skip(trieHeader.size());
    std::uint8_t order = 0;
    if (!cursor.readUint8(order)) return "ends inside its header";
    if (order < 1 || order > highestOrder) return "has an unsupported order";
    std::vector<std::uint32_t> counts(order);
    for (auto& count : counts) {
        if (!cursor.readUint32(count)) return "ends inside its header";
    }
    if (counts[0] < 1 || std::any_of(counts.begin(), counts.end(), [](auto c) { return c >= mostEntries - 1; })) {
        return "has impossible n-gram counts";
    }

    std::uint64_t position = cursor.position();
    if (order > 1) position += 4 + (order - 2) * 2 * quantTableBytes + quantTableBytes;
    const std::uint64_t unigramsAt = position;
    position += (std::uint64_t{counts[0]} + 1) * unigramBytes;
    if (order > 1) {
        for (std::size_t n = 1; n + 1 < order; ++n) {
            position += packedBytes(counts[n], counts[0], 32 + bitsFor(counts[n + 1]));
        }
        position += packedBytes(counts[order - 1], counts[0], 16);
    }
    FileStream stream(path);
    if (!stream.isOpen()) return "cannot be read";
    stream.seek(position);
    const auto wordsSize = stream.take(4);
    if (!wordsSize) return "is cut short";
    const std::uint32_t wordBytes = uint32At(*wordsSize, false);
    const std::uint64_t expected = position + 4 + wordBytes;
    if (*size < expected) return "is cut short";
    if (*size > expected) return "has data after its end";

    // The engine splits the words at NUL bytes, one word per unigram.
    std::uint64_t words = 0;
    std::uint8_t last = 0;
    auto fault = stream.forEachRecord(1, wordBytes, [&](auto byte, auto) {
        last = byte[0];
        words += last == 0;
        return std::string();
    });
    if (!fault.empty()) return fault;
    if (wordBytes == 0 || last != 0 || words != counts[0]) return "does not hold one word per unigram";
    if (order == 1) return {};

    // Each unigram's successors start where the previous one's end.
    stream.seek(unigramsAt);
    std::uint32_t previous = 0;
    fault = stream.forEachRecord(unigramBytes, std::uint64_t{counts[0]} + 1, [&](auto unigram, auto) {
        const std::uint32_t next = uint32At(unigram.subspan(8), false);
        if (next < previous || next > counts[1]) return std::string("has damaged unigrams");
        previous = next;
        return std::string();
    });
    if (!fault.empty()) return fault;
    return {};
}

}  // namespace velmora
