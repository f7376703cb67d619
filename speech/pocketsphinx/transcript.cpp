/*
 * Builds the recognised text from raw hypotheses, dropping fillers and pronunciation marks and
 * joining the remaining words with single spaces. Finished segments accumulate in one string,
 * while the hypothesis in progress is kept apart and replaced whole at each update. The offset
 * where the last finished segment began lets a later hypothesis replace that segment alone.
 * Formatting works on a copy, so the stored text keeps its original case.
 */
#include "speech/pocketsphinx/transcript.h"

#include <utf8proc.h>

#include <array>

#include "text/unicode_text.h"

namespace velmora {

namespace {

bool isFiller(std::string_view token) {
    const auto enclosedBy = [&](std::string_view open, std::string_view close) {
        // The size test keeps a lone "+" from matching as both its own opening and closing mark.
        return token.size() >= open.size() + close.size() && token.starts_with(open) && token.ends_with(close);
    };
    return enclosedBy("<", ">") || enclosedBy("[", "]") || enclosedBy("+", "+");
}

// "word(2)" is the second pronunciation of "word".
std::string_view withoutVariant(std::string_view token) {
    if (!token.ends_with(')')) return token;
    const auto open = token.rfind('(');
    // A token that is nothing but "(2)" has no word before the bracket and stays as it is.
    if (open == std::string_view::npos || open == 0) return token;
    // For "word(2)" the bracket is at 4 and the size is 7, so one character from 5 on is taken:
    // "2".
    const auto digits = token.substr(open + 1, token.size() - open - 2);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return token;
    return token.substr(0, open);
}

std::string words(std::string_view hypothesis) {
    std::string result;
    while (!hypothesis.empty()) {
        const auto start = hypothesis.find_first_not_of(" \t\n");
        if (start == std::string_view::npos) break;
        hypothesis.remove_prefix(start);
        const auto end = std::min(hypothesis.find_first_of(" \t\n"), hypothesis.size());
        const auto token = hypothesis.substr(0, end);
        hypothesis.remove_prefix(end);
        // A filler may carry a variant too ("++BREATH++(2)").
        const auto word = withoutVariant(token);
        if (isFiller(word)) continue;
        if (!result.empty()) result += ' ';
        result += word;
    }
    return result;
}

void appendWords(std::string& text, const std::string& more) {
    if (more.empty()) return;
    if (!text.empty()) text += ' ';
    text += more;
}

// Upper-cases the code point at `offset`, which starts a word.
void capitaliseAt(std::string& text, std::size_t offset) {
    utf8proc_int32_t codepoint = 0;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + offset);
    const auto length = utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - offset), &codepoint);
    // Empty or malformed text is left unchanged.
    if (length <= 0) return;
    std::array<utf8proc_uint8_t, 4> upper{};
    const auto upperLength = utf8proc_encode_char(utf8proc_toupper(codepoint), upper.data());
    // The upper-case form may take a different number of bytes, so the old ones are replaced
    // rather than overwritten.
    text.replace(offset, static_cast<std::size_t>(length), reinterpret_cast<const char*>(upper.data()),
                 static_cast<std::size_t>(upperLength));
}

bool isPronounI(std::string_view word) {
    return word == "i" || word == "i'm" || word == "i've" || word == "i'll" || word == "i'd";
}

}  // namespace

void Transcript::setCurrent(std::string_view hypothesis) { current_ = words(validUtf8(hypothesis)); }

void Transcript::finishCurrent(std::string_view hypothesis) {
    // Noted before appending, so the segment includes its separating space and cutting back here
    // removes both.
    lastFinishedStart_ = finished_.size();
    appendWords(finished_, words(validUtf8(hypothesis)));
    current_.clear();
}

void Transcript::reviseLastFinished(std::string_view hypothesis) {
    // The mark stays where it is, so the same segment can be revised again; the current hypothesis
    // is not touched.
    finished_.resize(lastFinishedStart_);
    appendWords(finished_, words(validUtf8(hypothesis)));
}

std::string Transcript::formatted(bool capitalised) const {
    std::string text = finished_;
    appendWords(text, current_);
    if (!capitalised || text.empty()) return text;

    for (std::size_t start = 0; start < text.size();) {
        const auto end = std::min(text.find(' ', start), text.size());
        // One byte replaces one byte, so the offsets of the following words still hold.
        if (isPronounI(std::string_view(text).substr(start, end - start))) text[start] = 'I';
        // After the last word this passes the text's size and ends the loop.
        start = end + 1;
    }
    capitaliseAt(text, 0);
    return text;
}

}  // namespace velmora
