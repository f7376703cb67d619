#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The words of a written text as written, marks included: what stands
// between spaces.
std::vector<std::string_view> writtenWords(std::string_view text);

// Whether `text` ends a sentence: its last mark, before any closing quote
// or bracket, is a full stop, a question or exclamation mark or an ellipsis.
bool endsSentence(std::string_view text);

// `words` with one space between each two.
template <class Words>
std::string spaced(const Words& words) {
    std::string text;
    for (const auto& word : words) {
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

// What one decode wrote, tidied as written text: a run of marks at a word's
// end, or standing alone, becomes one (the sentence end when it holds one:
// "short,," is "short,", "us ." is "us."), and a sentence begins with a
// capital.
std::string asWritten(std::string_view text);

// What the written-text functions do differently in a language.
struct Typography {
    // A no-break space before : and a narrow one before ; ! ? (French).
    bool spaceBeforeTallMarks = false;
    // Every noun begins with a capital (German): at a join only the words
    // that are never nouns (articles, pronouns, conjunctions, prepositions,
    // common adverbs) lose the capital a sentence start gave them.
    bool capitalisesNouns = false;
};

// The typography of a language named by its ISO 639-1 code.
Typography typographyOf(std::string_view language);

// Two stretches of written text that a pause separated, joined so that they
// read as one text: the model writes each as if it began and ended a
// sentence. Spaces at either end of each go.
// - Punctuation that opens `after` goes when `before` already ends with a
//   mark, and closes the word before it otherwise ("short," + ", the" is
//   "short, the"; "word" + ", the" is "word, the").
// - After a sentence end, `after` begins with a capital.
// - Elsewhere its first word loses the capital a sentence start gave it,
//   unless the model writes that word capitalised mid-sentence too: "I" and
//   its contractions, words in capitals, names the text holds elsewhere,
//   and in a language that capitalises its nouns, every word but those
//   never a noun.
std::string joinedWritten(std::string_view before, std::string_view after, const Typography& typography = {});

// `text` (a written text) with the spaces its language writes before marks
// (`spaceBeforeTallMarks`): "Vraiment ?" whether the model wrote
// "Vraiment?" or "Vraiment ?". Any other text is left as it is.
std::string inTypography(std::string_view text, const Typography& typography);

// `text` with a full stop after it when it ends in a letter or a digit:
// speech that has ended ends its sentence, as the models mostly write it
// when they hear the quiet after it (Whisper leaves short phrases open:
// "10 of clubs"). A text ending in any mark is left as it is.
std::string withSentenceEnd(std::string_view text);

// `text` with a capital first letter: a whole transcript begins a sentence,
// though the model may write its first decode in lower case.
std::string withCapitalStart(std::string_view text);

}  // namespace velmora
