#pragma once

namespace velmora::bench {

// The multilingual engine in each language that has Debian telephone
// prompts (French, Spanish, Italian): word error rates of the streamed final
// and of one whole decode, the decode time per second of audio, the model's
// no-speech probability on the speech, and how many of the sounds that are
// not speech (silence, noise, hum, tones, music) give words, in every served
// language. Prints a Markdown table.
void printLanguageTable();

}  // namespace velmora::bench
