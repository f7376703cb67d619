#pragma once

#include <cstddef>
#include <string_view>

namespace velmora::testing {

// Word-level edit distance between what was said and what was recognised.
struct WordErrors {
    std::size_t errors = 0;          // substitutions + deletions + insertions
    std::size_t referenceWords = 0;

    WordErrors& operator+=(const WordErrors& other);
    double rate() const { return referenceWords == 0 ? 0.0 : double(errors) / double(referenceWords); }
};

// Case-insensitive; words are separated by white space or hyphens, and
// punctuation other than the apostrophe does not count.
WordErrors wordErrors(std::string_view reference, std::string_view hypothesis);

// How many distinct words of `text` the reference holds too, ignoring case
// and order: a loose check that live audio was heard at all.
std::size_t wordsInCommon(std::string_view text, std::string_view reference);

// Whether `text` is punctuated: it holds a mark other than the apostrophe and
// the hyphen, which are part of words.
bool hasPunctuation(std::string_view text);

}  // namespace velmora::testing
