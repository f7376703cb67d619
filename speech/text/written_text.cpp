/*
 * Puts a model's text into the form a reader sees: single spaces, one mark at a time, and capitals
 * that fit the sentence. One path tidies a single text word by word, another joins two pieces and
 * settles the marks and the capital where they meet, and a last one sets the spaces French puts
 * before tall marks. They share no state; what depends on the language is passed in as a
 * `Typography`. Marks and spaces are matched as bytes, while letters are decoded before their case
 * is changed.
 */
#include "speech/text/written_text.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <vector>

#include "text/unicode_text.h"

namespace velmora {

namespace {

struct Decoded {
    utf8proc_int32_t codepoint;
    std::size_t length;  // in bytes
};

// None for an empty text or one that starts with a malformed byte; the callers that change case
// then leave the text as it is.
std::optional<Decoded> firstCodepoint(std::string_view text) {
    if (text.empty()) return std::nullopt;
    utf8proc_int32_t codepoint = 0;
    const auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                         static_cast<utf8proc_ssize_t>(text.size()), &codepoint);
    if (length <= 0) return std::nullopt;
    return Decoded{codepoint, static_cast<std::size_t>(length)};
}

std::string encoded(utf8proc_int32_t codepoint) {
    std::array<utf8proc_uint8_t, 4> bytes{};
    const auto length = utf8proc_encode_char(codepoint, bytes.data());
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(length)};
}

// Marks that close a clause or a sentence, as the model ends its text.
bool isClosingMark(std::string_view text) {
    for (std::string_view mark : {",", ".", ";", ":", "!", "?", "\u2026"}) {
        if (text.starts_with(mark)) return true;
    }
    return false;
}

// Needs a text that `isClosingMark` accepts: the ellipsis takes several bytes, and the other marks
// one each.
std::size_t closingMarkLength(std::string_view text) {
    return text.starts_with("\u2026") ? std::string_view("\u2026").size() : 1;
}

bool endsWithMark(std::string_view text) {
    if (text.empty()) return false;
    const char last = text.back();
    return last == ',' || last == ';' || last == ':' || endsSentence(text);
}

std::string_view firstWord(std::string_view text) {
    const auto end = text.find_first_of(" ,.;:!?");
    return text.substr(0, end);
}

// Whether the model wrote `word` capitalised mid-sentence somewhere in
// `text`: after a space that follows no sentence end.
bool capitalisedMidSentence(std::string_view text, std::string_view word) {
    for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const auto end = at + word.size();
        // The word must follow a space and must not run on into an ASCII letter or digit, so "Ann"
        // is not found in "Anna". An occurrence at the very start of the text proves nothing about
        // its capital and is passed over.
        const bool wholeWord = at > 0 && text[at - 1] == ' ' && (end == text.size() || !std::isalnum(static_cast<unsigned char>(text[end])));
        if (wholeWord && !endsSentence(trimWhitespace(text.substr(0, at)))) return true;
    }
    return false;
}

// The string is rebuilt rather than changed in place, because the two cases of a letter can differ
// in their length in UTF-8.
std::string withFirstLetter(std::string_view text, utf8proc_int32_t (*change)(utf8proc_int32_t)) {
    const auto first = firstCodepoint(text);
    if (!first) return std::string(text);
    return encoded(change(first->codepoint)) + std::string(text.substr(first->length));
}

// German words that are never nouns, in lower case: those that may begin a
// clause after a pause.
bool neverANounInGerman(std::string_view word) {
    // The size must match the list: one word more does not compile, and a larger size leaves empty
    // entries that an empty word would match. The search is linear, so the order is free, but
    // entries must be in lower case, as the caller lowers the first letter before asking.
    static constexpr std::array<std::string_view, 96> words{
        "aber", "als", "also", "am", "an", "auch", "auf", "aus", "bei", "bis", "da", "dabei", "dafür", "damit",
        "dann", "darum", "das", "dass", "dem", "den", "denn", "der", "des", "deshalb", "die", "dies", "diese",
        "dieser", "dieses", "doch", "dort", "du", "durch", "ein", "eine", "einem", "einen", "einer", "eines", "er",
        "es", "etwa", "für", "gegen", "hier", "ich", "ihr", "im", "immer", "in", "ist", "ja", "jetzt", "kein",
        "keine", "man", "mein", "meine", "mit", "nach", "nein", "nicht", "noch", "nun", "nur", "ob", "obwohl",
        "oder", "ohne", "schon", "sehr", "so", "sondern", "trotzdem", "um", "und", "uns", "unter", "vom", "von",
        "vor", "während", "wann", "warum", "was", "weil", "wenn", "wer", "wie", "wir", "wo", "zu", "zum", "zur",
        "zwar", "über"};
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Whether the capital of `word` is one the model writes in mid-sentence too.
bool keepsCapital(std::string_view word, std::string_view before, std::string_view after,
                  const Typography& typography) {
    // In German a word not on the list is taken for a possible noun and keeps its capital. A
    // listed one still goes through the tests below, which hold for all languages.
    if (typography.capitalisesNouns && !neverANounInGerman(withFirstLetter(word, utf8proc_tolower))) return true;
    if (word == "I" || word.starts_with("I'") || word.starts_with("I\u2019")) return true;
    const auto first = firstCodepoint(word);
    const auto second = first ? firstCodepoint(word.substr(first->length)) : std::nullopt;
    if (second && utf8proc_isupper(second->codepoint)) return true;  // capitals throughout
    return capitalisedMidSentence(before, word) || capitalisedMidSentence(after, word);
}

bool isMarkByte(char c) { return c == ',' || c == '.' || c == ';' || c == ':' || c == '!' || c == '?'; }

// `word` with the run of marks at its end (an ellipsis apart) made one.
std::string withOneMark(std::string_view word) {
    // Walks back over the marks at the end. The ellipsis character is not a mark byte, so it ends
    // the run.
    auto runStart = word.size();
    while (runStart > 0 && isMarkByte(word[runStart - 1])) --runStart;
    const auto run = word.substr(runStart);
    if (run.size() < 2 || run == "...") return std::string(word);
    char mark = run.front();
    // The last one found wins, so '?' beats '!' and '!' beats '.': "what?!" becomes "what?" and
    // "so,." becomes "so.". A run with none of the three keeps its first mark.
    for (const char strongest : {'.', '!', '?'}) {
        if (run.find(strongest) != std::string_view::npos) mark = strongest;
    }
    return std::string(word.substr(0, runStart)) + mark;
}

bool onlyMarks(std::string_view word) {
    if (word == "\u2026") return true;
    for (const char c : word) {
        if (!isMarkByte(c)) return false;
    }
    return !word.empty();
}

}  // namespace

// Closing quotes and parentheses are looked through, so `He left."` ends a sentence.
bool endsSentence(std::string_view text) {
    while (!text.empty() && (text.back() == '"' || text.back() == '\'' || text.back() == ')')) text.remove_suffix(1);
    if (text.ends_with("\u2026")) return true;
    return !text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?');
}

// Steps back over UTF-8 continuation bytes (10xxxxxx) so that `lastStart - 1` is the first byte of
// the last character. An empty text has none and comes back unchanged.
std::string withSentenceEnd(std::string_view text) {
    auto lastStart = text.size();
    while (lastStart > 0 && (static_cast<unsigned char>(text[lastStart - 1]) & 0xC0) == 0x80) --lastStart;
    const auto last = lastStart > 0 ? firstCodepoint(text.substr(lastStart - 1)) : std::nullopt;
    if (!last) return std::string(text);
    // Only a letter or a number takes the full stop: "Yes" becomes "Yes.", while "Yes!" and "Yes,"
    // stay as they are.
    switch (utf8proc_category(last->codepoint)) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_NO:
            return std::string(text) + '.';
        default:
            return std::string(text);
    }
}

// The words are views into `text`, which must outlive them. Runs of spaces give no empty words; a
// tab or line break does not split.
std::vector<std::string_view> writtenWords(std::string_view text) {
    std::vector<std::string_view> words;
    for (auto start = text.find_first_not_of(' '); start != std::string_view::npos;
         start = text.find_first_not_of(' ', start)) {
        const auto end = std::min(text.find(' ', start), text.size());
        words.push_back(text.substr(start, end - start));
        start = end;
    }
    return words;
}

// "so . then we left?!" becomes "so. Then we left?": the lone mark joins "so", which makes "then"
// begin a sentence, and the last run is cut to one mark. The first word keeps its case, as no word
// comes before it.
std::string asWritten(std::string_view text) {
    std::vector<std::string> words;
    for (const auto word : writtenWords(text)) {
        if (onlyMarks(word)) {
            // Marks standing alone close the word before, unless it has its own.
            if (!words.empty() && !endsWithMark(words.back())) words.back() = withOneMark(words.back() + std::string(word));
            continue;
        }
        auto written = withOneMark(word);
        const auto first = firstCodepoint(written);
        if (!words.empty() && endsSentence(words.back()) && first && utf8proc_islower(first->codepoint)) {
            written = withFirstLetter(written, utf8proc_toupper);
        }
        words.push_back(std::move(written));
    }
    return spaced(words);
}

// The code is compared whole, so "fr" matches but "fr-CA" does not and gets neither rule.
Typography typographyOf(std::string_view language) {
    Typography typography;
    typography.spaceBeforeTallMarks = language == "fr";
    typography.capitalisesNouns = language == "de";
    return typography;
}

// Meant to be applied once, as the last step: only plain spaces are removed before a mark, so a
// second pass would add another no-break space beside the first.
std::string inTypography(std::string_view text, const Typography& typography) {
    if (!typography.spaceBeforeTallMarks) return std::string(text);
    std::string spaced;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != ':' && c != ';' && c != '!' && c != '?') {
            spaced += c;
            continue;
        }
        // A mark after a word, or after the space the model put there; not
        // one inside a word ("10:30") or after another mark ("?!").
        while (!spaced.empty() && spaced.back() == ' ') spaced.pop_back();
        const bool afterMark = !spaced.empty() && std::string_view(":;!?").find(spaced.back()) != std::string_view::npos;
        const bool insideWord = c == ':' && i + 1 < text.size() && text[i + 1] != ' ';
        // The colon takes a full no-break space and the others a narrow one. For "Quoi ?!" the
        // plain space is dropped, the narrow one goes in before '?', and '!' follows directly. A
        // mark that opens the text gets none.
        if (!spaced.empty() && !afterMark && !insideWord) spaced += c == ':' ? "\u00A0" : "\u202F";
        spaced += c;
    }
    return spaced;
}

// The marks are settled before the capital, since a mark moved to `before` may end its sentence.
// "we went home" and ", And then" give "we went home, and then": the comma moves over, no sentence
// has ended, and nothing shows that "And" keeps its capital.
std::string joinedWritten(std::string_view before, std::string_view after, const Typography& typography) {
    before = trimWhitespace(before);
    after = trimWhitespace(after);
    std::string joined(before);
    // Marks that open `after` belong to the end of `before`.
    std::string_view marks;
    // All the opening marks are taken off, but only the first is kept for use, and it is dropped
    // if `before` is empty or has a mark of its own.
    while (!after.empty() && isClosingMark(after)) {
        const auto length = closingMarkLength(after);
        if (marks.empty()) marks = after.substr(0, length);
        after = trimWhitespace(after.substr(length));
    }
    if (!joined.empty() && !marks.empty() && !endsWithMark(joined)) joined += marks;
    if (after.empty()) return joined;
    if (joined.empty()) return std::string(after);

    const auto first = firstCodepoint(after);
    std::string rest(after);
    // After a sentence end the first letter is raised. Otherwise a capital is lowered, unless
    // `keepsCapital` finds a reason for it; a lower case start stays.
    if (first && endsSentence(joined)) {
        rest = withFirstLetter(after, utf8proc_toupper);
    } else if (first && utf8proc_isupper(first->codepoint) && !keepsCapital(firstWord(after), joined, after, typography)) {
        rest = withFirstLetter(after, utf8proc_tolower);
    }
    return joined + ' ' + rest;
}

std::string withCapitalStart(std::string_view text) { return withFirstLetter(text, utf8proc_toupper); }

}  // namespace velmora
