/*
 * Decides whether a senone dump has exactly the size and shape its header and the rest of the
 * model imply. One cursor walks the length-prefixed strings, and settings found there overwrite
 * numbers that start out as the caller's shape, so an absent setting counts as a match. At most
 * the first 64 KiB are read; the weights behind the header are measured, not looked at. The first
 * broken rule ends the check with its phrase.
 */
#include "speech/pocketsphinx/senone_dump.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "speech/pocketsphinx/model_bytes.h"

namespace velmora {

namespace {

constexpr std::int32_t longestTitle = 999;
constexpr std::int32_t headerBuffer = 1000;

enum class Setting { absent, valid, damaged };

// Reads the number after `key` when the header string holds that key, as the
// engine does with atoi: leading digits count, anything else reads as zero.
// Only strings ending in a NUL byte are safe for the engine to read that way.
Setting readSetting(std::string_view text, std::string_view key, std::int32_t& value) {
    if (!text.starts_with(key)) return Setting::absent;
    const auto end = text.find('\0');
    if (end == std::string_view::npos) return Setting::damaged;
    // For "cluster_bits 4" and its NUL, the key ends with the space, so "4" is left to parse.
    auto digits = text.substr(key.size(), end - key.size());
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    value = 0;
    const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) return Setting::damaged;
    if (stop == digits.data()) value = 0;
    return Setting::valid;
}

}  // namespace

std::string senoneDumpFault(const std::filesystem::path& path, const SenoneDumpShape& shape) {
    const auto size = fileSize(path);
    // The header strings are short; the data after them is only measured.
    const auto head = readFilePart(path, 0, 64 * 1024);
    if (!size || !head) return "cannot be read";
    ByteCursor cursor(head->view());

    std::int32_t length = 0;
    if (!cursor.readInt32(length)) return "ends inside its header";
    // A first length outside 1 to 999 is taken as a sign of the other byte order: 0x0A000000
    // becomes 10 once swapped. This length was read before the cursor was switched, so it is
    // swapped by hand; later ones come out right from the cursor.
    if (length < 1 || length > longestTitle) {
        cursor.setSwapped(true);
        length = static_cast<std::int32_t>(__builtin_bswap32(static_cast<std::uint32_t>(length)));
        if (length < 1 || length > longestTitle) return "has no valid title";
    }
    std::int32_t streams = shape.streams, densities = shape.densities, senones = shape.senones;
    std::int32_t clusters = 0, bits = 8;
    for (std::size_t index = 0;; ++index) {
        // The title's length was read above; then the header's, then the
        // settings' up to an empty one.
        if (index > 0 && !cursor.readInt32(length)) return "ends inside its header";
        // Only a settings string may be empty. A zero length for the title or the header string
        // falls through to the next test and is a fault.
        if (index > 1 && length == 0) break;
        if (length < 1 || length > headerBuffer) return "has a damaged header string";
        const auto text = cursor.take(static_cast<std::size_t>(length));
        if (!text) return "ends inside its header";
        const std::string_view string(reinterpret_cast<const char*>(text->data()), text->size());
        if (index < 2) {
            if (string.back() != '\0') return "has a damaged header string";
            continue;
        }
        // Each string is tried against every key, and a setting that appears twice keeps its last
        // value.
        for (const auto& [key, target] : {std::pair<std::string_view, std::int32_t*>{"feature_count ", &streams},
                                          {"mixture_count ", &densities},
                                          {"model_count ", &senones},
                                          {"cluster_count ", &clusters},
                                          {"cluster_bits ", &bits}}) {
            if (readSetting(string, key, *target) == Setting::damaged) return "has a damaged header setting";
        }
    }
    std::int32_t rows = densities, columns = senones;
    // Only an unclustered file stores these two counts. Otherwise the settings, or the caller's
    // shape, stand in for them.
    if (clusters == 0 && (!cursor.readInt32(rows) || !cursor.readInt32(columns))) return "ends inside its header";
    if (streams != shape.streams) return "does not match the number of feature streams of the means";
    if (densities != shape.densities || rows != shape.densities) {
        return "does not match the number of densities of the means";
    }
    if (senones != shape.senones || columns != shape.senones) {
        return "does not match the number of senones of the model definition";
    }
    if (clusters != 0 && clusters != 15 && clusters != 16) return "has an unsupported cluster count";
    if (bits != 8 && bits != 4) return "has an unsupported number of bits per weight";
    // Fifteen clusters still occupy a codebook of 16 bytes; an unclustered file has none.
    const std::uint64_t codebook = clusters == 15 ? 16 : static_cast<std::uint64_t>(clusters);
    // Two 4-bit weights share a byte and an odd count rounds up, so 5 columns take 3 bytes. With 1
    // stream, 2 rows and 16 clusters, 16 + 1 * 2 * 3 = 22 bytes must follow the header.
    const std::uint64_t rowBytes = bits == 4 ? (static_cast<std::uint64_t>(columns) + 1) / 2 : columns;
    const std::uint64_t data = static_cast<std::uint64_t>(streams) * static_cast<std::uint64_t>(rows) * rowBytes;
    const std::uint64_t expected = cursor.position() + codebook + data;
    if (*size < expected) return "is cut short";
    if (*size > expected) return "has data after its end";
    return {};
}

}  // namespace velmora
