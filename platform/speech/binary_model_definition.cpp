/*
 * Checks a binary model definition held in memory and reduces it to its base phone names and a few
 * counts. A ByteCursor reads the sequential header; the tables after the names are reached by
 * computed offsets, in the byte order the cursor was given. The order of checks matters: counts
 * are bounded first, offsets are derived from them, the total size is compared exactly, and only
 * then are the tables walked, so their element reads need no bounds checks of their own. The first
 * fault found ends the read.
 */
#include <cstring>

#include "platform/speech/model_bytes.h"
#include "platform/speech/model_definition_formats.h"

namespace velmora {

namespace {

using Result = Checked<ModelDefinition>;

constexpr std::int32_t newestFormatVersion = 1;
constexpr std::int32_t wordPositions = 4;
// Senone ids are 16-bit in the engine.
constexpr std::int32_t mostSenones = 32767;
constexpr std::size_t treeNodeBytes = 8;   // int16 context, int16 children, int32 first child or phone
constexpr std::size_t phoneEntryBytes = 12;  // int32 senone sequence, int32 matrix, four context bytes

struct Counts {
    std::int32_t basePhones, phones, statesPerPhone, baseSenones, senones, matrices, sequences, contexts, treeNodes,
        silence;
};

bool readCounts(ByteCursor& cursor, Counts& counts) {
    // The order of this list is the order in which the file stores the counts, so it must not be
    // rearranged.
    for (std::int32_t* field : {&counts.basePhones, &counts.phones, &counts.statesPerPhone, &counts.baseSenones,
                                &counts.senones, &counts.matrices, &counts.sequences, &counts.contexts,
                                &counts.treeNodes, &counts.silence}) {
        if (!cursor.readInt32(*field)) return false;
    }
    return true;
}

std::string countsFault(const Counts& c) {
    // Base phones are the first entries of the phone table and count towards `phones`, so the
    // total can equal their number but not be below it.
    if (c.basePhones < 1 || c.phones < c.basePhones) return "declares impossible phone counts";
    if (c.statesPerPhone < 1 || c.statesPerPhone > maximumStatesPerPhone) {
        return "declares an unsupported number of states per phone";
    }
    if (c.senones < 1 || c.senones > mostSenones || c.baseSenones < 0 || c.baseSenones > c.senones) {
        return "declares impossible senone counts";
    }
    if (c.matrices < 1 || c.sequences < 1 || c.treeNodes < wordPositions) return "declares impossible table sizes";
    return {};
}

std::int32_t int32At(std::span<const std::uint8_t> bytes, std::size_t offset, bool swapped) {
    std::uint32_t raw = 0;
    std::memcpy(&raw, bytes.data() + offset, 4);
    if (swapped) raw = __builtin_bswap32(raw);
    return static_cast<std::int32_t>(raw);
}

// The result is signed: stored bytes FF FF come back as -1, which the callers refuse as a negative
// count or id.
std::int16_t int16At(std::span<const std::uint8_t> bytes, std::size_t offset, bool swapped) {
    std::uint16_t raw = 0;
    std::memcpy(&raw, bytes.data() + offset, 2);
    if (swapped) raw = __builtin_bswap16(raw);
    return static_cast<std::int16_t>(raw);
}

// Visits nodes in table order without following links. The caller must have checked that the span
// holds all `treeNodes` entries.
std::string treeFault(std::span<const std::uint8_t> tree, const Counts& c, bool swapped) {
    for (std::int32_t node = 0; node < c.treeNodes; ++node) {
        const std::size_t at = static_cast<std::size_t>(node) * treeNodeBytes;
        const std::int32_t children = int16At(tree, at + 2, swapped);
        const std::int32_t target = int32At(tree, at + 4, swapped);
        if (children < 0) return "has a broken context tree";
        // Children are a contiguous run starting at `target`. With 10 nodes, target 8 and 2
        // children fit (8 + 2 = 10), but 3 do not. The sum is 64-bit because a target near the
        // 32-bit maximum would overflow.
        if (children > 0 && (target < 0 || std::int64_t{target} + children > c.treeNodes)) {
            return "has a broken context tree";
        }
        // A node without children holds a phone index instead of a node index; -1 is accepted as
        // well.
        if (children == 0 && (target < -1 || target >= c.phones)) return "has a broken context tree";
    }
    return {};
}

std::string phonesFault(std::span<const std::uint8_t> phones, const Counts& c, bool swapped) {
    for (std::int32_t phone = 0; phone < c.phones; ++phone) {
        const std::size_t at = static_cast<std::size_t>(phone) * phoneEntryBytes;
        const std::int32_t sequence = int32At(phones, at, swapped);
        const std::int32_t matrix = int32At(phones, at + 4, swapped);
        if (sequence < 0 || sequence >= c.sequences) return "has a phone with an unknown state sequence";
        if (matrix < 0 || matrix >= c.matrices) return "has a phone with an unknown transition matrix";
        // The context bytes are checked only for entries after the base phones.
        if (phone < c.basePhones) continue;
        const std::uint8_t position = phones[at + 8];
        if (position >= wordPositions) return "has a triphone with an unknown word position";
        for (std::size_t context = 9; context < 12; ++context) {
            // With 42 base phones, 41 is the highest context byte accepted.
            if (phones[at + context] >= c.basePhones) return "has a triphone with an unknown base phone";
        }
    }
    return {};
}

}  // namespace

// Needs at least four bytes starting with one of the two markers, as readModelDefinition ensures:
// the first byte is read without a size check.
Result readBinaryModelDefinition(std::span<const std::uint8_t> bytes) {
    ByteCursor cursor(bytes);
    cursor.skip(4);
    // "FDMB" is "BMDF" with its bytes reversed, so a leading F means every number in the file is
    // reversed too. This must be set before the first number is read.
    cursor.setSwapped(bytes[0] == 'F');
    std::int32_t version = 0;
    std::int32_t descriptionLength = 0;
    if (!cursor.readInt32(version) || !cursor.readInt32(descriptionLength)) return Result::failed("ends inside its header");
    if (version > newestFormatVersion) return Result::failed("has a newer format than the engine reads");
    // A negative length is refused before the cast, which would turn it into a huge unsigned one.
    if (descriptionLength < 0 || !cursor.skip(static_cast<std::size_t>(descriptionLength))) {
        return Result::failed("ends inside its header");
    }
    Counts c{};
    if (!readCounts(cursor, c)) return Result::failed("ends inside its header");
    if (auto fault = countsFault(c); !fault.empty()) return Result::failed(fault);

    ModelDefinition definition;
    // Everything after the header, not just the names; all offsets below count from here.
    const auto names = cursor.rest();
    std::size_t namesLength = 0;
    for (std::int32_t phone = 0; phone < c.basePhones; ++phone) {
        const auto* start = names.data() + namesLength;
        // The search is limited to the bytes left, so a name without its terminating zero is
        // reported instead of running past the end.
        const auto* end = static_cast<const std::uint8_t*>(std::memchr(start, 0, names.size() - namesLength));
        if (end == nullptr) return Result::failed("is cut short in its phone names");
        definition.basePhones.emplace_back(reinterpret_cast<const char*>(start), static_cast<std::size_t>(end - start));
        namesLength += static_cast<std::size_t>(end - start) + 1;
    }
    if (auto fault = basePhonesFault(definition.basePhones); !fault.empty()) return Result::failed(fault);

    // Tables start at the next multiple of 4 after the names. With 10 bytes of names, 4 nodes, 2
    // phones and 3 sequence values: tree at 12, phones at 12 + 32 = 44, value count at 44 + 24 =
    // 68, end at 68 + 4 + 6 = 78. The 64-bit arithmetic keeps large counts from wrapping.
    const std::uint64_t treeStart = (namesLength + 3) & ~std::uint64_t{3};
    const std::uint64_t phonesStart = treeStart + treeNodeBytes * static_cast<std::uint64_t>(c.treeNodes);
    const std::uint64_t sequenceSizeAt = phonesStart + phoneEntryBytes * static_cast<std::uint64_t>(c.phones);
    if (sequenceSizeAt + 4 > names.size()) return Result::failed("is cut short");
    const std::int32_t sequenceValues = int32At(names, sequenceSizeAt, cursor.swapped());
    // The product is at least 1, so equality also rules out a negative `sequenceValues` before it
    // is cast to unsigned below.
    if (std::int64_t{c.sequences} * c.statesPerPhone != sequenceValues) {
        return Result::failed("declares state sequences that do not match its counts");
    }
    const std::uint64_t expectedSize = sequenceSizeAt + 4 + 2 * static_cast<std::uint64_t>(sequenceValues);
    if (names.size() < expectedSize) return Result::failed("is cut short");
    if (names.size() > expectedSize) return Result::failed("has data after its end");

    if (auto fault = treeFault(names.subspan(treeStart), c, cursor.swapped()); !fault.empty()) {
        return Result::failed(fault);
    }
    if (auto fault = phonesFault(names.subspan(phonesStart), c, cursor.swapped()); !fault.empty()) {
        return Result::failed(fault);
    }
    for (std::int32_t value = 0; value < sequenceValues; ++value) {
        const std::int32_t senone = int16At(names, sequenceSizeAt + 4 + 2 * static_cast<std::size_t>(value),
                                            cursor.swapped());
        if (senone < 0 || senone >= c.senones) return Result::failed("has a state with an unknown senone");
    }

    definition.phones = c.phones;
    definition.statesPerPhone = c.statesPerPhone;
    definition.senones = c.senones;
    definition.transitionMatrices = c.matrices;
    return {std::move(definition), {}};
}

}  // namespace velmora
