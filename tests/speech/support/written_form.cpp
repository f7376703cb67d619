/*
 * Judges the look of a transcript codepoint by codepoint, using Unicode categories from utf8proc.
 * One check searches for symbols and then for tokens without a letter or digit; the other wants
 * punctuation and a capital at the start. Both walk the text through the same visitor, which also
 * reports bytes that are not valid UTF-8.
 */
#include "tests/speech/support/written_form.h"

#include <utf8proc.h>

#include "tests/speech/support/word_error_rate.h"

namespace velmora::testing {

namespace {

template <class Visit>
void forEachCodepoint(std::string_view text, Visit visit) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        utf8proc_int32_t codepoint = 0;
        const auto length = utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &codepoint);
        // An invalid byte is visited as -1 and skipped alone, so the walk goes on at the next byte
        // and always ends.
        if (length <= 0) {
            visit(-1);
            ++at;
            continue;
        }
        visit(codepoint);
        at += static_cast<std::size_t>(length);
    }
}

bool isWordCharacter(utf8proc_int32_t codepoint) {
    if (codepoint < 0) return false;
    const auto category = utf8proc_category(codepoint);
    // These ranges rely on the order of utf8proc's enum: the letter categories are adjacent, and
    // so are the number categories. Combining marks fall outside both.
    return (category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_LO) ||
           (category >= UTF8PROC_CATEGORY_ND && category <= UTF8PROC_CATEGORY_NO);
}

// U+FFFD stands for a letter an engine could not encode, not for a sound.
bool isSymbol(utf8proc_int32_t codepoint) {
    // Invalid UTF-8 counts as a symbol.
    if (codepoint < 0) return true;
    if (codepoint == 0xFFFD) return false;
    switch (codepoint) {
        case '[': case ']': case '(': case ')': case '{': case '}': case '<': case '>': case '*': case '#':
        case '~': case '|': case '^': case '_': case '`':
            return true;
        default:
            break;
    }
    // Private-use and unassigned codepoints count too, as do control characters other than the
    // newline.
    const auto category = utf8proc_category(codepoint);
    return category == UTF8PROC_CATEGORY_SO || category == UTF8PROC_CATEGORY_SK || category == UTF8PROC_CATEGORY_CO ||
           category == UTF8PROC_CATEGORY_CN || (category == UTF8PROC_CATEGORY_CC && codepoint != '\n');
}

}  // namespace

bool holdsNonSpeechSymbol(std::string_view text) {
    bool symbol = false;
    forEachCodepoint(text, [&](utf8proc_int32_t codepoint) { symbol = symbol || isSymbol(codepoint); });
    if (symbol) return true;
    for (std::size_t start = text.find_first_not_of(' '); start != std::string_view::npos;
         start = text.find_first_not_of(' ', start)) {
        // The last token has no space after it, so its end is capped at the text's size. In "go -
        // on" the token "-" has no word character, which makes the result true.
        const auto end = std::min(text.find(' ', start), text.size());
        bool hasWordCharacter = false;
        forEachCodepoint(text.substr(start, end - start),
                         [&](utf8proc_int32_t codepoint) { hasWordCharacter = hasWordCharacter || isWordCharacter(codepoint); });
        if (!hasWordCharacter) return true;
        start = end;
    }
    return false;
}

bool isPunctuatedAndCapitalised(std::string_view text) {
    if (!hasPunctuation(text)) return false;
    bool capital = false;
    bool seenLetter = false;
    forEachCodepoint(text, [&](utf8proc_int32_t codepoint) {
        if (seenLetter || !isWordCharacter(codepoint)) return;
        seenLetter = true;
        // Characters without case pass as capitals, so "10 meters." is accepted, as is a text
        // starting with a Chinese character.
        capital = utf8proc_isupper(codepoint) || !utf8proc_islower(codepoint);
    });
    return capital;
}

}  // namespace velmora::testing
