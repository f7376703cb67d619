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

// Two stretches of written text that a pause separated, joined so that they
// read as one text: the model writes each as if it began and ended a
// sentence. Spaces at either end of each go.
// - Punctuation that opens `after` goes when `before` already ends with a
//   mark, and closes the word before it otherwise ("short," + ", the" is
//   "short, the"; "word" + ", the" is "word, the").
// - After a sentence end, `after` begins with a capital.
// - Elsewhere its first word loses the capital a sentence start gave it,
//   unless the model writes that word capitalised mid-sentence too: "I" and
//   its contractions, words in capitals, names the text holds elsewhere.
std::string joinedWritten(std::string_view before, std::string_view after);

// `text` with a full stop after it when it ends in a letter or a digit:
// speech that has ended ends its sentence, as the models mostly write it
// when they hear the quiet after it (Whisper leaves short phrases open:
// "10 of clubs"). A text ending in any mark is left as it is.
std::string withSentenceEnd(std::string_view text);

// `text` with a capital first letter: a whole transcript begins a sentence,
// though the model may write its first decode in lower case.
std::string withCapitalStart(std::string_view text);

}  // namespace velmora
