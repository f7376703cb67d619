// Any bytes: the repair gives well-formed UTF-8 (by the Unicode standard's
// table of well-formed sequences, written out here), leaves well-formed
// text alone, changes nothing on a second pass, and what it gives goes into
// a JSON record without the writer refusing it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "text/unicode_text.h"

namespace {

// The length of the well-formed sequence at the start of `text`, or 0.
std::size_t wellFormedLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto within = [&](std::size_t i, unsigned low, unsigned high) {
        return i < text.size() && byte(i) >= low && byte(i) <= high;
    };
    const unsigned first = byte(0);
    if (first <= 0x7f) return 1;
    if (first >= 0xc2 && first <= 0xdf) return within(1, 0x80, 0xbf) ? 2 : 0;
    if (first >= 0xe0 && first <= 0xef) {
        const unsigned low = first == 0xe0 ? 0xa0 : 0x80;
        const unsigned high = first == 0xed ? 0x9f : 0xbf;
        return within(1, low, high) && within(2, 0x80, 0xbf) ? 3 : 0;
    }
    if (first >= 0xf0 && first <= 0xf4) {
        const unsigned low = first == 0xf0 ? 0x90 : 0x80;
        const unsigned high = first == 0xf4 ? 0x8f : 0xbf;
        return within(1, low, high) && within(2, 0x80, 0xbf) && within(3, 0x80, 0xbf) ? 4 : 0;
    }
    return 0;
}

bool wellFormed(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = wellFormedLength(text);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string repaired = velmora::validUtf8(input);
    if (!wellFormed(repaired)) std::abort();
    if (wellFormed(input) && repaired != input) std::abort();
    if (velmora::validUtf8(repaired) != repaired) std::abort();
    // Never longer than each bad byte turned into U+FFFD's three bytes.
    if (repaired.size() > 3 * input.size()) std::abort();
    try {
        const std::string line = nlohmann::ordered_json{{"type", "final"}, {"text", repaired}}.dump();
        if (line.find('\n') != std::string::npos) std::abort();
    } catch (const nlohmann::json::exception&) {
        std::abort();
    }
    return 0;
}
