/*
 * Turns a binary parameter file into its counts and, on request, its float values, checking it in
 * file order. The header and the counts are parsed through a cursor over the file's start; the
 * values are then streamed from the position, and in the byte order, at which that cursor ended.
 * One running sum spans both parts, from the first count to the last value, so no word may be
 * skipped, added twice or taken out of order. The size is settled before the first value is read.
 */
#include "speech/pocketsphinx/sphinx_parameter_file.h"

#include <cstring>
#include <string>
#include <string_view>

#include "speech/pocketsphinx/model_bytes.h"

namespace velmora {

namespace {

// Its four bytes all differ, so a file of the other byte order shows up as 0x44332211.
constexpr std::uint32_t byteOrderMark = 0x11223344;
// The engine keeps at most this many name/value pairs, and reads header
// words into a 4096-byte buffer.
constexpr std::size_t maximumHeaderEntries = 32;
constexpr std::size_t longestHeaderLine = 4000;

// The next line, newline included, or none at the end of the bytes.
std::optional<std::string_view> nextLine(ByteCursor& cursor) {
    const auto rest = cursor.rest();
    if (rest.empty()) return std::nullopt;
    const auto* begin = reinterpret_cast<const char*>(rest.data());
    const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', rest.size()));
    // A last line without a newline runs to the end of the bytes and is still returned.
    const std::size_t length = newline ? static_cast<std::size_t>(newline - begin) + 1 : rest.size();
    cursor.skip(length);
    return std::string_view(begin, length);
}

// The line as the engine's C string functions see it: up to a NUL byte.
std::string_view asCString(std::string_view line) { return line.substr(0, line.find('\0')); }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The first whitespace-separated word from `position` on, moving past it.
std::string_view nextWord(std::string_view text, std::size_t& position) {
    while (position < text.size() && isSpace(text[position])) ++position;
    const std::size_t start = position;
    while (position < text.size() && !isSpace(text[position])) ++position;
    return text.substr(start, position - start);
}

struct Header {
    // Adds four bytes to the expected size and a comparison after the values.
    bool checksummed = false;
};

Checked<Header> readHeader(ByteCursor& cursor) {
    const auto first = nextLine(cursor);
    if (!first) return Checked<Header>::failed("is empty");
    Header header;
    // The newline belongs to the match because nextLine keeps it: a first line of "s3" and a
    // carriage return is read as the older layout.
    if (first->starts_with("s3\n")) {
        for (std::size_t entries = 0;;) {
            const auto line = nextLine(cursor);
            if (!line) return Checked<Header>::failed("ends inside its header");
            if (line->size() > longestHeaderLine) return Checked<Header>::failed("has an overlong header line");
            const auto text = asCString(*line);
            std::size_t position = 0;
            const auto name = nextWord(text, position);
            if (name.empty()) return Checked<Header>::failed("has a blank line in its header");
            // The end marker and comment lines are recognised before the entry is counted, so
            // neither uses up one of the 32 places.
            if (name == "endhdr") break;
            if (name.starts_with('#')) continue;
            if (++entries > maximumHeaderEntries) return Checked<Header>::failed("has too many header entries");
            if (nextWord(text, position).empty()) return Checked<Header>::failed("has a header entry without a value");
            // The value after the name must exist but is not interpreted; the name alone turns the
            // checksum on.
            if (name == "chksum0") header.checksummed = true;
        }
    } else {
        if (first->size() > longestHeaderLine) return Checked<Header>::failed("has an overlong header line");
        std::size_t position = 0;
        if (nextWord(asCString(*first), position).empty()) return Checked<Header>::failed("has no header");
        for (;;) {
            const auto line = nextLine(cursor);
            if (!line) return Checked<Header>::failed("ends inside its header");
            // The whole line has to match, newline included; a trailing space makes it one more
            // comment line.
            if (asCString(*line) == "*end_comment*\n") break;
        }
    }
    std::uint32_t mark = 0;
    if (!cursor.readUint32(mark)) return Checked<Header>::failed("ends before its byte-order mark");
    // The mark is the first integer read, so switching the cursor here puts every count after it
    // in the right order.
    if (mark != byteOrderMark) {
        if (__builtin_bswap32(mark) != byteOrderMark) return Checked<Header>::failed("has no valid byte-order mark");
        cursor.setSwapped(true);
    }
    return {header, {}};
}

// Every 32-bit word after the byte-order mark enters the checksum.
std::uint32_t withWord(std::uint32_t sum, std::uint32_t word) { return ((sum << 20) | (sum >> 12)) + word; }

// The text header, the byte-order mark and the counts fit in this much of the
// file's start.
constexpr std::size_t headerPart = 64 * 1024;

}  // namespace

Checked<SphinxParameters> readSphinxParameters(const std::filesystem::path& path, ParameterLayout layout,
                                               ParameterValues values) {
    using Result = Checked<SphinxParameters>;
    const auto size = fileSize(path);
    const auto start = readFilePart(path, 0, headerPart);
    if (!size || !start) return Result::failed("cannot be read");
    ByteCursor cursor(start->view());
    const auto header = readHeader(cursor);
    if (!header.facts) return Result::failed(header.fault);

    // The sum is rotated left by 20 bits before each word is added, which makes it depend on the
    // order of the words: 1 then 2 gives 0x100002, while 2 then 1 gives 0x200001.
    std::uint32_t sum = 0;
    // Reads one count and enters it into the sum in the same step. The word is summed after any
    // byte swap, as the values are later.
    const auto readCount = [&](std::int32_t& count) {
        std::uint32_t word = 0;
        if (!cursor.readUint32(word)) return false;
        sum = withWord(sum, word);
        count = static_cast<std::int32_t>(word);
        return true;
    };
    SphinxParameters parameters;
    std::int64_t expectedValues = 1;
    std::size_t countsToRead = 3;
    for (std::size_t index = 0; index < countsToRead; ++index) {
        std::int32_t count = 0;
        if (!readCount(count)) return Result::failed("ends before its counts");
        // Every count is at least one, and no count can exceed the file's size.
        if (count < 1 || static_cast<std::uint64_t>(count) > *size) {
            return Result::failed("has an impossible count in its header");
        }
        parameters.dimensions.push_back(count);
        // For Gaussians the second count is the number of streams, and one vector length per
        // stream follows the first three counts. The loop's bound grows while it runs: 3 streams
        // make it read 6 counts.
        if (layout == ParameterLayout::gaussians && index == 1) countsToRead += static_cast<std::size_t>(count);
    }
    const auto& dimensions = parameters.dimensions;
    if (layout == ParameterLayout::gaussians) {
        std::int64_t vectorLength = 0;
        for (std::size_t stream = 3; stream < dimensions.size(); ++stream) vectorLength += dimensions[stream];
        // Counts of 1, 3, 256, 13, 13 and 13 give 1 * 256 * 39 = 9984 values. The stream count is
        // not a factor itself, since summing the lengths already covers the streams.
        expectedValues = std::int64_t{dimensions[0]} * dimensions[2] * vectorLength;
    } else {
        for (const auto count : dimensions) expectedValues *= count;
    }

    std::int32_t valueCount = 0;
    // The number of values is part of the checksum too, so it goes through readCount like the
    // dimensions.
    if (!readCount(valueCount)) return Result::failed("ends before its counts");
    if (valueCount != expectedValues) return Result::failed("has a value count that does not match its dimensions");
    // The cursor now stands just past the value count, so its position is the size of everything
    // before the values.
    const std::uint64_t expectedSize =
        cursor.position() + 4 * static_cast<std::uint64_t>(valueCount) + (header.facts->checksummed ? 4 : 0);
    if (*size < expectedSize) return Result::failed("is cut short");
    if (*size > expectedSize) return Result::failed("has data after its end");

    FileStream stream(path);
    if (!stream.isOpen()) return Result::failed("cannot be read");
    stream.seek(cursor.position());
    const bool swapped = cursor.swapped();
    if (values == ParameterValues::kept) parameters.values.reserve(static_cast<std::size_t>(valueCount));
    const auto fault = stream.forEachRecord(4, static_cast<std::uint64_t>(valueCount), [&](auto bytes, auto) {
        const std::uint32_t word = uint32At(bytes, swapped);
        sum = withWord(sum, word);
        // Both modes read and sum every value; the choice only decides whether the values are
        // stored.
        if (values == ParameterValues::kept) {
            float value = 0;
            // The word is already in the machine's byte order, so copying its bits gives the float
            // without any numeric conversion.
            std::memcpy(&value, &word, sizeof value);
            parameters.values.push_back(value);
        }
        return std::string();
    });
    if (!fault.empty()) return Result::failed(fault);
    if (header.facts->checksummed) {
        // The stored checksum follows the last value directly. It is compared with the sum but
        // does not enter it.
        const auto stored = stream.take(4);
        if (!stored) return Result::failed("cannot be read");
        if (uint32At(*stored, swapped) != sum) return Result::failed("fails its checksum");
    }
    return {std::move(parameters), {}};
}

}  // namespace velmora
