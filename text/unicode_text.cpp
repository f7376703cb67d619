#include "text/unicode_text.h"

#include <cstdlib>
#include <memory>

#include <utf8proc.h>

namespace velmora {
namespace {

using Utf8Buffer = std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)>;

Utf8Buffer nfc(std::string_view text) {
    utf8proc_uint8_t* out = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
                     &out, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (length < 0) return {nullptr, &std::free};
    return {out, &std::free};
}

}  // namespace

bool isWhitespace(char32_t codepoint) {
    if ((codepoint >= 0x09 && codepoint <= 0x0D) || codepoint == 0x85) return true;
    const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(codepoint));
    return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL || category == UTF8PROC_CATEGORY_ZP;
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    const Utf8Buffer left = nfc(a);
    const Utf8Buffer right = nfc(b);
    // Text that is not valid UTF-8 has no normal form: only byte equality counts.
    if (!left || !right) return false;
    return std::string_view(reinterpret_cast<const char*>(left.get())) ==
           std::string_view(reinterpret_cast<const char*>(right.get()));
}

std::string validUtf8(std::string_view text) {
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string valid;
    valid.reserve(text.size());
    auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    std::size_t offset = 0;
    while (offset < text.size()) {
        utf8proc_int32_t codepoint = 0;
        const auto length =
            utf8proc_iterate(bytes + offset, static_cast<utf8proc_ssize_t>(text.size() - offset), &codepoint);
        if (length > 0) {
            valid.append(text.substr(offset, static_cast<std::size_t>(length)));
            offset += static_cast<std::size_t>(length);
        } else {
            valid.append(replacement);
            ++offset;
        }
    }
    return valid;
}

std::string_view trimWhitespace(std::string_view text) {
    auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Leading: step forward one code point at a time.
    while (begin < end) {
        utf8proc_int32_t codepoint = 0;
        const auto length = utf8proc_iterate(bytes + begin, static_cast<utf8proc_ssize_t>(end - begin), &codepoint);
        if (length <= 0 || !isWhitespace(static_cast<char32_t>(codepoint))) break;
        begin += static_cast<std::size_t>(length);
    }
    // Trailing: find the start of the last code point (skip continuation bytes).
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (bytes[start] & 0xC0) == 0x80) --start;
        utf8proc_int32_t codepoint = 0;
        const auto length = utf8proc_iterate(bytes + start, static_cast<utf8proc_ssize_t>(end - start), &codepoint);
        if (length != static_cast<utf8proc_ssize_t>(end - start) || !isWhitespace(static_cast<char32_t>(codepoint))) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace velmora
