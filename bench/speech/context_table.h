#pragma once

#include <string>
#include <vector>

#include "tests/speech/support/streamed_decoding.h"

namespace velmora::bench {

// A decoder's streamed final (as a dictation hears the audio, on a
// virtual clock) beside one decode of the whole of the same audio, in every
// recording condition: the recordings each alone, and the paragraphs
// (speech with pauses between its phrases). Then babble alone, five talkers
// for five minutes: the words the final holds, the most times a phrase
// comes in a row, and words per second. Prints a Markdown table. With
// `rowsHolding`, only the conditions whose name holds one of the texts (and
// babble alone only when one of them is "alone"). With `showTexts`, each
// item's reference, streamed final and whole decode too, with their errors.
// Then the time each way took for each second of audio.
// `threads`: the inference threads it decodes with; below
// `loudRoomSeparationDecibels` the room counts as loud.
void printContextTable(testing::StreamedDecoding& decoding, int threads, double loudRoomSeparationDecibels,
                       const std::vector<std::string>& rowsHolding, bool showTexts);

}  // namespace velmora::bench
