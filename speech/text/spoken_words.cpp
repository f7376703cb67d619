/*
 * Filters a decoder's text in two passes. The first decodes it to code points and writes a space
 * in place of each bracketed span, stray bracket or symbol. The second splits what is left at
 * spaces and judges each token by its characters: it is kept whole, lends its mark to the word
 * before, or is dropped. The decoded pieces are views into the caller's text, so that text must
 * outlive them; the result is a string of its own.
 */
#include "speech/text/spoken_words.h"

#include <utf8proc.h>

#include <vector>

#include "text/unicode_text.h"

namespace velmora {

namespace {

struct Codepoint {
    utf8proc_int32_t value;  // -1: a byte that is not UTF-8
    std::string_view bytes;
};

// A malformed byte becomes an entry of its own with the value -1 and a length of one. That keeps
// the loop moving, and leaves no byte of the input without an entry.
std::vector<Codepoint> codepoints(std::string_view text) {
    std::vector<Codepoint> result;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        utf8proc_int32_t value = 0;
        auto length = utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &value);
        if (length <= 0) {
            value = -1;
            length = 1;
        }
        result.push_back({value, text.substr(at, static_cast<std::size_t>(length))});
        at += static_cast<std::size_t>(length);
    }
    return result;
}

// The mark that closes a span `open` begins, or 0.
utf8proc_int32_t closerOf(utf8proc_int32_t open) {
    switch (open) {
        case '[': return ']';
        case '(': return ')';
        case '{': return '}';
        case '<': return '>';
        case '*': return '*';
        default: return 0;
    }
}

bool isStrayBracket(utf8proc_int32_t value) {
    return closerOf(value) != 0 || value == ']' || value == ')' || value == '}' || value == '>';
}

// U+FFFD is tested first because its Unicode category is "other symbol", which the switch below
// would take out. Negative values are settled next, so the category lookup sees only real code
// points.
bool isSymbol(utf8proc_int32_t value) {
    if (value == 0xFFFD) return false;
    if (value < 0) return true;
    switch (value) {
        case '#': case '~': case '|': case '_': case '^': case '`':
        case 0x200D:  // the joiner inside an emoji sequence
        case 0x20E3:  // the keycap an emoji puts around a digit
            return true;
        default:
            break;
    }
    if (value >= 0xFE00 && value <= 0xFE0F) return true;  // an emoji's presentation selector
    switch (utf8proc_category(value)) {
        case UTF8PROC_CATEGORY_SO:
        case UTF8PROC_CATEGORY_SK:
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_CO:
        case UTF8PROC_CATEGORY_CN:
        case UTF8PROC_CATEGORY_CS:
            return !isWhitespace(static_cast<char32_t>(value));
        default:
            return false;
    }
}

// Both tests are ranges over the order of utf8proc's category constants: upper case letter to
// other letter, then decimal digit to other number. Combining marks lie between the two and do not
// count. U+FFFD counts, so a token of nothing else is kept.
bool isWordCharacter(utf8proc_int32_t value) {
    if (value == 0xFFFD) return true;
    if (value < 0) return false;
    const auto category = utf8proc_category(value);
    return (category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_LO) ||
           (category >= UTF8PROC_CATEGORY_ND && category <= UTF8PROC_CATEGORY_NO);
}

bool isClosingMark(std::string_view bytes) {
    for (std::string_view mark : {",", ".", ";", ":", "!", "?", "\u2026"}) {
        if (bytes == mark) return true;
    }
    return false;
}

// The text with spans in brackets and symbols taken out; a gap where they
// were, so that words on either side stay apart.
std::string withoutLabelsAndSymbols(const std::vector<Codepoint>& text) {
    std::string kept;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto value = text[at].value;
        if (const auto closer = closerOf(value)) {
            std::size_t end = at + 1;
            while (end < text.size() && text[end].value != closer) ++end;
            // The loop's own step then moves past the closer. With no closer found, `at` stays on
            // the opener and the text after it is read as usual.
            if (end < text.size()) at = end;  // the span and its marks go; a stray opener alone
            kept += ' ';
            continue;
        }
        if (isStrayBracket(value) || isSymbol(value)) {
            kept += ' ';
            continue;
        }
        kept += isWhitespace(static_cast<char32_t>(value)) ? std::string_view(" ") : text[at].bytes;
    }
    return kept;
}

bool endsWithClosingMark(std::string_view word) {
    const auto points = codepoints(word);
    return !points.empty() && isClosingMark(points.back().bytes);
}

}  // namespace

std::string onlySpokenWords(std::string_view text) {
    const auto kept = withoutLabelsAndSymbols(codepoints(text));
    std::vector<std::string> words;
    for (auto start = kept.find_first_not_of(' '); start != std::string::npos; start = kept.find_first_not_of(' ', start)) {
        // The last token has no space after it, so `find` gives npos and the minimum makes that
        // the end of the text.
        const auto end = std::min(kept.find(' ', start), kept.size());
        const std::string_view token = std::string_view(kept).substr(start, end - start);
        start = end;
        const auto points = codepoints(token);
        bool hasWordCharacter = false;
        bool onlyClosingMarks = true;
        for (const auto& point : points) {
            hasWordCharacter = hasWordCharacter || isWordCharacter(point.value);
            onlyClosingMarks = onlyClosingMarks && isClosingMark(point.bytes);
        }
        if (hasWordCharacter) {
            words.emplace_back(token);
        } else if (onlyClosingMarks && !words.empty() && !endsWithClosingMark(words.back())) {
            // Only the first mark of the token is taken: "what ?!" gives "what?". The token starts
            // at a character that is not a space, so `points` has a first entry. Marks before the
            // first word have nothing to close and are dropped.
            words.back() += points.front().bytes;
        }
    }
    std::string spoken;
    for (const auto& word : words) {
        if (!spoken.empty()) spoken += ' ';
        spoken += word;
    }
    return spoken;
}

}  // namespace velmora
