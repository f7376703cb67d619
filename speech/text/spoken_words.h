#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Only the words of what a decoder wrote: a model trained on subtitles
// writes what it hears that is not speech as symbols and labels, and a
// dictation writes none of them. Taken out:
// - a span in brackets, parentheses, braces, angle brackets or between
//   asterisks ("[Music]", "(laughs)", "<noise>", "*sighs*"), and a stray one
//   of those marks;
// - symbols: music notes, emoji and other pictographs, modifier symbols,
//   '#', '~', '|', '_', '^', '`', control and unassigned characters (U+FFFD,
//   which stands for a letter the engine could not encode, stays);
// - a token left with neither a letter nor a digit, but for closing marks
//   (",", ".", "?", ...) standing alone, which close the word before them
//   when it has no mark of its own.
// Words are separated by single spaces in what is kept.
std::string onlySpokenWords(std::string_view text);

}  // namespace velmora
