/*
 * Cuts a text into words in one pass over its code points, keeping for each a folded form to
 * compare by and the byte offset where it ends. A separator closes the current word, punctuation
 * is passed over, and anything else is folded into it. Two such lists can then be compared word by
 * word from the start, whatever their case and punctuation.
 */
#include "speech/text/transcript_words.h"

#include <utf8proc.h>

#include <algorithm>

#include "text/unicode_text.h"

namespace velmora {

namespace {

// White space and dashes.
bool separates(utf8proc_int32_t codepoint) {
    return isWhitespace(static_cast<char32_t>(codepoint)) || utf8proc_category(codepoint) == UTF8PROC_CATEGORY_PD;
}

// The range, connector to other punctuation, takes in dashes too, so `separates` has to be asked
// first or "well-known" would become one word.
bool isPunctuation(utf8proc_int32_t codepoint) {
    const utf8proc_category_t category = utf8proc_category(codepoint);
    return category >= UTF8PROC_CATEGORY_PC && category <= UTF8PROC_CATEGORY_PO;
}

void appendFolded(std::string& word, utf8proc_int32_t codepoint) {
    // Case folding may give more than one code point (ß: ss).
    utf8proc_int32_t folded[8];
    int lastBoundClass = 0;
    const auto count = utf8proc_decompose_char(codepoint, folded, 8,
                                               UTF8PROC_CASEFOLD,
                                               &lastBoundClass);
    // A negative count is an error and one above 8 did not fit the buffer; either way the
    // character adds nothing to the word.
    if (count < 0 || count > 8) return;
    for (utf8proc_ssize_t i = 0; i < count; ++i) {
        utf8proc_uint8_t bytes[4];
        const auto length = utf8proc_encode_char(folded[i], bytes);
        word.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    }
}

}  // namespace

std::vector<TranscriptWord> transcriptWords(std::string_view text) {
    std::vector<TranscriptWord> words;
    TranscriptWord word;
    // Words with nothing to compare are not stored. The reset matters after the move as well, as
    // the next word is built in the same object.
    const auto endWord = [&] {
        if (!word.compared.empty()) words.push_back(std::move(word));
        word = {};
    };
    const auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    std::size_t offset = 0;
    while (offset < text.size()) {
        utf8proc_int32_t codepoint = 0;
        auto length = utf8proc_iterate(bytes + offset, static_cast<utf8proc_ssize_t>(text.size() - offset), &codepoint);
        if (length <= 0) {
            word.compared += text[offset];
            word.end = ++offset;
            continue;
        }
        offset += static_cast<std::size_t>(length);
        if (separates(codepoint)) {
            endWord();
        } else if (!isPunctuation(codepoint)) {
            appendFolded(word.compared, codepoint);
            // Moved only here and for malformed bytes, so punctuation after a word stays outside
            // it: "Hello, world" gives ends 5 and 12.
            word.end = offset;
        }
    }
    endWord();
    return words;
}

std::size_t wordsInCommonFromTheStart(const std::vector<TranscriptWord>& a, const std::vector<TranscriptWord>& b) {
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

}  // namespace velmora
