/*
 * Parses one binary parameter file into its dimensions and values, or fails with the reason. A
 * single cursor runs through the bytes in file order: readHeader consumes the text header and
 * settles the byte order, then ChecksummedReader takes the counts, the value count and the values
 * while it accumulates the sum. The sizes must match the bytes left exactly before room is made
 * for the values, and a stored checksum is compared last.
 */
#include "platform/speech/sphinx_parameter_file.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/speech/model_bytes.h"

namespace velmora {

namespace {

// Read in the opposite byte order this word is 0x44332211, so it tells the two orders apart.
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
    // A last line without a newline takes all the bytes left. The length is at least one either
    // way, so the loops over header lines move forward and end.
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
    // Empty when only whitespace was left, which readHeader takes for a missing name or value.
    return text.substr(start, position - start);
}

struct Header {
    bool checksummed = false;
};

// Leaves the cursor at the first count, just after the byte-order mark, and set to swap the words
// that follow if the mark was reversed.
Checked<Header> readHeader(ByteCursor& cursor) {
    const auto first = nextLine(cursor);
    if (!first) return Checked<Header>::failed("is empty");
    Header header;
    // A first line of exactly "s3" opens name/value lines up to "endhdr"; any other first line
    // opens free text up to "*end_comment*".
    if (first->starts_with("s3\n")) {
        for (std::size_t entries = 0;;) {
            const auto line = nextLine(cursor);
            if (!line) return Checked<Header>::failed("ends inside its header");
            if (line->size() > longestHeaderLine) return Checked<Header>::failed("has an overlong header line");
            const auto text = asCString(*line);
            std::size_t position = 0;
            const auto name = nextWord(text, position);
            if (name.empty()) return Checked<Header>::failed("has a blank line in its header");
            if (name == "endhdr") break;
            // Skipped before the count below, so comment lines use up none of the 32 entries: the
            // 32nd entry passes and the 33rd fails.
            if (name.starts_with('#')) continue;
            if (++entries > maximumHeaderEntries) return Checked<Header>::failed("has too many header entries");
            if (nextWord(text, position).empty()) return Checked<Header>::failed("has a header entry without a value");
            // The name alone decides; the value only has to be present.
            if (name == "chksum0") header.checksummed = true;
        }
    } else {
        if (first->size() > longestHeaderLine) return Checked<Header>::failed("has an overlong header line");
        std::size_t position = 0;
        if (nextWord(asCString(*first), position).empty()) return Checked<Header>::failed("has no header");
        for (;;) {
            const auto line = nextLine(cursor);
            if (!line) return Checked<Header>::failed("ends inside its header");
            // The newline is part of the match, so a file that stops right after the marker
            // without one fails as ending inside its header.
            if (asCString(*line) == "*end_comment*\n") break;
        }
    }
    std::uint32_t mark = 0;
    if (!cursor.readUint32(mark)) return Checked<Header>::failed("ends before its byte-order mark");
    if (mark != byteOrderMark) {
        if (__builtin_bswap32(mark) != byteOrderMark) return Checked<Header>::failed("has no valid byte-order mark");
        cursor.setSwapped(true);
    }
    return {header, {}};
}

// Every 32-bit word after the byte-order mark enters the checksum.
class ChecksummedReader {
public:
    explicit ChecksummedReader(ByteCursor& cursor) : cursor_(cursor) {}

    bool read(std::uint32_t& word) {
        if (!cursor_.readUint32(word)) return false;
        // Rotates the sum left by 20 bits, then adds the word, wrapping at 32 bits: a sum of 1 and
        // a word of 5 give 1048576 + 5 = 1048581. The rotation makes the result depend on the
        // order of the words.
        sum_ = ((sum_ << 20) | (sum_ >> 12)) + word;
        return true;
    }

    // The word is taken as signed, so 0xFFFFFFFF becomes -1 and fails the caller's check for
    // counts below one.
    bool readCount(std::int32_t& count) {
        std::uint32_t word = 0;
        if (!read(word)) return false;
        count = static_cast<std::int32_t>(word);
        return true;
    }

    std::uint32_t sum() const { return sum_; }

private:
    ByteCursor& cursor_;
    std::uint32_t sum_ = 0;
};

}  // namespace

Checked<SphinxParameters> readSphinxParameters(const std::filesystem::path& path, ParameterLayout layout) {
    using Result = Checked<SphinxParameters>;
    const auto bytes = readWholeFile(path);
    if (!bytes) return Result::failed("cannot be read");
    ByteCursor cursor(*bytes);
    const auto header = readHeader(cursor);
    if (!header.facts) return Result::failed(header.fault);

    ChecksummedReader reader(cursor);
    SphinxParameters parameters;
    std::int64_t expectedValues = 1;
    // Grows inside the loop for gaussians: the second count says how many stream lengths follow
    // the first three counts.
    std::size_t countsToRead = 3;
    for (std::size_t index = 0; index < countsToRead; ++index) {
        std::int32_t count = 0;
        if (!reader.readCount(count)) return Result::failed("ends before its counts");
        // Every count is at least one, and no count can exceed the bytes left.
        if (count < 1 || static_cast<std::uint64_t>(count) > cursor.remaining()) {
            return Result::failed("has an impossible count in its header");
        }
        parameters.dimensions.push_back(count);
        if (layout == ParameterLayout::gaussians && index == 1) countsToRead += static_cast<std::size_t>(count);
    }
    if (layout == ParameterLayout::gaussians) {
        std::int64_t vectorLength = 0;
        for (std::size_t stream = 3; stream < parameters.dimensions.size(); ++stream) {
            vectorLength += parameters.dimensions[stream];
        }
        // Counts 100, 1, 8, 39 mean one stream of length 39, so 100 * 8 * 39 = 31200 values are
        // expected. The second count is no factor itself; it enters through the sum of the stream
        // lengths.
        expectedValues = std::int64_t{parameters.dimensions[0]} * parameters.dimensions[2] * vectorLength;
    } else {
        for (const auto count : parameters.dimensions) expectedValues *= count;
    }

    std::int32_t valueCount = 0;
    if (!reader.readCount(valueCount)) return Result::failed("ends before its counts");
    if (valueCount != expectedValues) return Result::failed("has a value count that does not match its dimensions");
    const std::uint64_t dataBytes = 4 * static_cast<std::uint64_t>(valueCount);
    // For 31200 values this is 124800 bytes, or 124804 with a checksum. The exact match required
    // below is what lets the later reads go without checking their results.
    const std::uint64_t expectedRest = dataBytes + (header.facts->checksummed ? 4 : 0);
    if (cursor.remaining() < expectedRest) return Result::failed("is cut short");
    if (cursor.remaining() > expectedRest) return Result::failed("has data after its end");

    parameters.values.resize(static_cast<std::size_t>(valueCount));
    for (auto& value : parameters.values) {
        std::uint32_t word = 0;
        reader.read(word);
        // Copies the bit pattern; an assignment would convert the integer to a number instead.
        std::memcpy(&value, &word, sizeof value);
    }
    if (header.facts->checksummed) {
        std::uint32_t stored = 0;
        // Read from the cursor directly, since the stored checksum must not enter the sum it is
        // compared with.
        cursor.readUint32(stored);
        if (stored != reader.sum()) return Result::failed("fails its checksum");
    }
    return {std::move(parameters), {}};
}

}  // namespace velmora
