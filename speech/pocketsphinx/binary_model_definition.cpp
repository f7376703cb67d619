/*
 * Checks a binary model definition from end to end and returns its base phone names and counts;
 * the tables themselves are verified but not kept. The header and names are parsed from the file's
 * first part in memory. The counts then give the offset of every table and the exact file size,
 * which is compared before a stream walks the tree nodes, phones and senone ids in file order.
 * Each check returns an empty string for success or the words of the fault, and the first fault
 * ends the reading.
 */
#include <cstring>

#include "speech/pocketsphinx/model_bytes.h"
#include "speech/pocketsphinx/model_definition_formats.h"

namespace velmora {

namespace {

using Result = Checked<ModelDefinition>;

constexpr std::int32_t newestFormatVersion = 1;
constexpr std::int32_t wordPositions = 4;
constexpr std::size_t treeNodeBytes = 8;     // int16 context, int16 children, int32 first child or phone
constexpr std::size_t phoneEntryBytes = 12;  // int32 senone sequence, int32 matrix, four context bytes
// The header, counts and base phone names fit in this much of the file's start.
constexpr std::size_t headerPart = 64 * 1024;

struct Counts {
    std::int32_t basePhones, phones, statesPerPhone, baseSenones, senones, matrices, sequences, contexts, treeNodes,
        silence;
};

// The list of fields is the order of the counts in the file, so reordering it would assign the
// values wrongly.
bool readCounts(ByteCursor& cursor, Counts& counts) {
    for (std::int32_t* field : {&counts.basePhones, &counts.phones, &counts.statesPerPhone, &counts.baseSenones,
                                &counts.senones, &counts.matrices, &counts.sequences, &counts.contexts,
                                &counts.treeNodes, &counts.silence}) {
        if (!cursor.readInt32(*field)) return false;
    }
    return true;
}

// The later checks and offsets rely on these bounds: once they hold, the phone, tree node and
// sequence counts are positive and can be cast to unsigned sizes without wrapping.
std::string countsFault(const Counts& c) {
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
    return static_cast<std::int32_t>(uint32At(bytes.subspan(offset), swapped));
}

// The cast to 16 bits keeps the sign: 0xFFFF becomes -1, not 65535, so the callers' tests for
// negative values work.
std::int32_t int16At(std::span<const std::uint8_t> bytes, std::size_t offset, bool swapped) {
    return static_cast<std::int16_t>(uint16At(bytes.subspan(offset), swapped));
}

// Each node of the context tree either points at a run of nodes inside the
// tree or, as a leaf, at a phone or at none.
std::string treeNodeFault(std::span<const std::uint8_t> node, const Counts& c, bool swapped) {
    const std::int32_t children = int16At(node, 2, swapped);
    const std::int32_t target = int32At(node, 4, swapped);
    if (children < 0) return "has a broken context tree";
    // Added in 64 bits, so a large target cannot overflow. With 10 nodes, a run of 3 from node 7
    // ends at 10 and passes, while one from node 8 is refused.
    if (children > 0 && (target < 0 || std::int64_t{target} + children > c.treeNodes)) {
        return "has a broken context tree";
    }
    // For a leaf, -1 stands for no phone.
    if (children == 0 && (target < -1 || target >= c.phones)) return "has a broken context tree";
    return {};
}

// The sequence and matrix are checked for every phone. The context bytes count only for entries
// after the base phones, which come first: byte 8 is the word position, and bytes 9 to 11 are base
// phones.
std::string phoneFault(std::span<const std::uint8_t> entry, std::uint64_t phone, const Counts& c, bool swapped) {
    const std::int32_t sequence = int32At(entry, 0, swapped);
    const std::int32_t matrix = int32At(entry, 4, swapped);
    if (sequence < 0 || sequence >= c.sequences) return "has a phone with an unknown state sequence";
    if (matrix < 0 || matrix >= c.matrices) return "has a phone with an unknown transition matrix";
    if (phone < static_cast<std::uint64_t>(c.basePhones)) return {};
    if (entry[8] >= wordPositions) return "has a triphone with an unknown word position";
    for (std::size_t context = 9; context < phoneEntryBytes; ++context) {
        if (entry[context] >= c.basePhones) return "has a triphone with an unknown base phone";
    }
    return {};
}

}  // namespace

Result readBinaryModelDefinition(const std::filesystem::path& path) {
    const auto size = fileSize(path);
    const auto head = readFilePart(path, 0, headerPart);
    if (!size || !head) return Result::failed("cannot be read");
    ByteCursor cursor(head->view());
    const auto mark = cursor.take(4);
    if (!mark) return Result::failed("ends inside its header");
    // Set before the first integer is read, since every later one, in the header and in the
    // tables, depends on this byte order.
    cursor.setSwapped((*mark)[0] == 'F');
    const bool swapped = cursor.swapped();
    std::int32_t version = 0;
    std::int32_t descriptionLength = 0;
    if (!cursor.readInt32(version) || !cursor.readInt32(descriptionLength)) {
        return Result::failed("ends inside its header");
    }
    if (version > newestFormatVersion) return Result::failed("has a newer format than the engine reads");
    Counts c{};
    if (descriptionLength < 0 || !cursor.skip(static_cast<std::size_t>(descriptionLength)) || !readCounts(cursor, c)) {
        // The cursor sees only the file's first part. If the file goes on beyond it, the header
        // was too long for that part; otherwise the file itself ended early. The phone names below
        // make the same distinction.
        return Result::failed(*size > head->view().size() ? "has an overlong header" : "ends inside its header");
    }
    if (auto fault = countsFault(c); !fault.empty()) return Result::failed(fault);

    ModelDefinition definition;
    // The head was read from offset 0, so the cursor's position is also an offset in the file.
    const std::uint64_t namesAt = cursor.position();
    const auto names = cursor.rest();
    std::size_t namesLength = 0;
    for (std::int32_t phone = 0; phone < c.basePhones; ++phone) {
        const auto* start = names.data() + namesLength;
        // The search stops at the end of the head, so a name without its closing zero gives null
        // rather than running on.
        const auto* end = static_cast<const std::uint8_t*>(std::memchr(start, 0, names.size() - namesLength));
        if (end == nullptr) {
            return Result::failed(*size > head->view().size() ? "has overlong phone names" : "is cut short");
        }
        definition.basePhones.emplace_back(reinterpret_cast<const char*>(start), static_cast<std::size_t>(end - start));
        // One more for the closing zero, so that the next name starts after it.
        namesLength += static_cast<std::size_t>(end - start) + 1;
    }
    if (auto fault = basePhonesFault(definition.basePhones); !fault.empty()) return Result::failed(fault);

    // Padding to four bytes, the context tree, the phones, the number of
    // senone ids and the 16-bit ids.
    const std::uint64_t treeAt = namesAt + ((namesLength + 3) & ~std::size_t{3});
    // With 4 tree nodes and 3 phones, the number of ids lies 4 * 8 + 3 * 12 = 68 bytes after
    // treeAt.
    const std::uint64_t sequenceSizeAt =
        treeAt + treeNodeBytes * static_cast<std::uint64_t>(c.treeNodes) +
        phoneEntryBytes * static_cast<std::uint64_t>(c.phones);
    FileStream stream(path);
    if (!stream.isOpen()) return Result::failed("cannot be read");
    stream.seek(sequenceSizeAt);
    const auto sequenceSize = stream.take(4);
    if (!sequenceSize) return Result::failed("is cut short");
    const std::int32_t sequenceValues = int32At(*sequenceSize, 0, swapped);
    // The product is taken in 64 bits so that it cannot overflow. Both factors are at least 1, so
    // a count that matches is positive and can be cast to unsigned below.
    if (std::int64_t{c.sequences} * c.statesPerPhone != sequenceValues) {
        return Result::failed("declares state sequences that do not match its counts");
    }
    // Four bytes for the count and two for each id. The file must have exactly this size, so
    // missing or extra data is refused before the tables are walked.
    const std::uint64_t expectedSize = sequenceSizeAt + 4 + 2 * static_cast<std::uint64_t>(sequenceValues);
    if (*size < expectedSize) return Result::failed("is cut short");
    if (*size > expectedSize) return Result::failed("has data after its end");

    // Back from the count to the tree. From here the stream moves only forward, so the three
    // passes must keep the file's order.
    stream.seek(treeAt);
    auto fault = stream.forEachRecord(treeNodeBytes, static_cast<std::uint64_t>(c.treeNodes),
                                      [&](auto node, auto) { return treeNodeFault(node, c, swapped); });
    if (fault.empty()) {
        fault = stream.forEachRecord(phoneEntryBytes, static_cast<std::uint64_t>(c.phones),
                                     [&](auto entry, auto phone) { return phoneFault(entry, phone, c, swapped); });
    }
    // take(4) steps over the number of ids, already read above, to reach the first id.
    if (fault.empty() && stream.take(4)) {
        fault = stream.forEachRecord(2, static_cast<std::uint64_t>(sequenceValues), [&](auto id, auto) {
            const std::int32_t senone = int16At(id, 0, swapped);
            if (senone < 0 || senone >= c.senones) return std::string("has a state with an unknown senone");
            return std::string();
        });
    }
    if (!fault.empty()) return Result::failed(fault);

    definition.phones = c.phones;
    definition.statesPerPhone = c.statesPerPhone;
    definition.senones = c.senones;
    definition.transitionMatrices = c.matrices;
    return {std::move(definition), {}};
}

}  // namespace velmora
