#pragma once

#include <string_view>

namespace velmora::testing {

// Whether `text` carries something no dictated text holds: a symbol such as
// a music note or an emoji, a bracket or parenthesis (the model's sound
// labels, "[Music]", "(laughs)"), an asterisk, or a token with neither a
// letter nor a digit (a lone mark). Checked on its own terms, apart from
// the engines' filter.
bool holdsNonSpeechSymbol(std::string_view text);

// Whether `text` reads as written text: punctuated (`hasPunctuation`) and
// its first letter a capital.
bool isPunctuatedAndCapitalised(std::string_view text);

}  // namespace velmora::testing
