#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tests/speech/support/recordings.h"

namespace velmora::testing {

// Debian's asterisk-core-sounds-XX-wav: telephone prompts (8 kHz) read by
// one speaker for each language, with what each says in the package's
// core-sounds-XX.txt. At most `most` of them, spread evenly over the list by
// name, each of at least three words, at most `longestSeconds` long and
// without bracketed sounds or descriptions ("[ascending tones]",
// "(1 secondo di silenzio)"): the same prompts every run. Empty when the
// language's packages are missing.
std::vector<Recording> asteriskPrompts(std::string_view language, std::size_t most, double longestSeconds);

// The text with its accents taken off and in lower case: the Spanish
// transcripts are written without accents.
std::string foldedAccents(std::string_view text);

// The text as it is scored: accents folded, and the numbers from zero to ten
// written as digits (the transcripts write "1" where the speaker says "uno",
// and Whisper writes either).
std::string scoredText(std::string_view text, std::string_view language);

}  // namespace velmora::testing
