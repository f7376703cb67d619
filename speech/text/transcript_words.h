#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// A word of a transcript as a reader tells words apart: case folded and
// without punctuation, so "Hello," and "hello" are the same word.
struct TranscriptWord {
    std::size_t end = 0;  // byte offset just past the word's last letter in the text
    std::string compared;

    bool operator==(const TranscriptWord& other) const { return compared == other.compared; }
};

// The words of `text`, split at white space and dashes. Punctuation standing
// alone belongs to no word. Bytes that are not UTF-8 compare as they are.
std::vector<TranscriptWord> transcriptWords(std::string_view text);

// How many words `a` and `b` share from their start.
std::size_t wordsInCommonFromTheStart(const std::vector<TranscriptWord>& a, const std::vector<TranscriptWord>& b);

}  // namespace velmora
