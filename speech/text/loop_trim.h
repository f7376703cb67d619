#pragma once

#include <string>
#include <string_view>

namespace velmora {

// A model that writes text token by token can fall into a loop, most often
// on audio that holds no clear speech (other people talking, a loud room):
// the same word or phrase over and over, more words than the audio could
// carry, or one token written into without end. What such a decode wrote,
// trimmed:
// - a written word longer than any dictated word is dropped;
// - a phrase of up to `longestPhraseWords` words (compared as readers tell
//   words apart) is kept at most twice in a row;
// - no more than `mostWordsPerSecond` words for each second of audio.
std::string withoutLoops(std::string_view text, double audioSeconds, double mostWordsPerSecond,
                         std::size_t longestPhraseWords = 8);

}  // namespace velmora
