/*
 * Measures the multilingual decoder in three tables: word errors on spoken prompts, its reaction
 * to sounds without speech, and the words it writes when several people talk in the background.
 * All three use the same settings, and each table makes a new WhisperDecoding per language,
 * leaving out a language whose decoder does not load. The first table needs reference texts; the
 * other two have none, so they count the words that come out and read the decoder's evidence or
 * repetitions instead.
 */
#include "bench/speech/language_table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/speech/talkers.h"
#include "speech/text/transcript_words.h"
#include "tests/speech/support/microphone_audio.h"
#include "tests/speech/support/recordings.h"
#include "tests/speech/support/synthesized_sound.h"
#include "tests/speech/support/word_error_rate.h"
#include "tests/speech/whisper/asterisk_prompts.h"
#include "tests/speech/whisper/whisper_decoding.h"

namespace velmora::bench {

namespace {

using Clock = std::chrono::steady_clock;

// As the word error gate takes them (tests/speech/whisper/whisper_speech_test.cpp).
constexpr std::size_t prompts = 30;
// A limit given to the choice of prompts, so the row prints how many were chosen rather than the
// number asked for.
constexpr double longestPromptSeconds = 12.0;

// Arguments for sox's synth effect, whose name is put in front when they are used; the leading 6
// is the length in seconds. The heading of the second table describes these kinds and the length
// by hand, while the count comes from the array, so a change here needs that text changed too.
const char* const sounds[] = {"6 sine 0 vol 0",           "6 whitenoise vol 0.2",
                              "6 pinknoise vol 0.3",      "6 brownnoise vol 0.3",
                              "6 sine 50 sine 100 sine 150 vol 0.3", "6 sine 440 vol 0.3",
                              "6 sine 440-880 vol 0.3",
                              "6 pluck C4 pluck E4 pluck G4 pluck C5 fade 0 6 0.5 vol 0.4"};

}  // namespace

void printLanguageTable() {
    std::printf("| language | prompts | words | WER streamed | WER whole | whole decode s per s of audio | "
                "no-speech p on speech, median / highest | speech decodes refused |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    MultilingualSettings settings;
    settings.neural.transcriber.partialCadenceSeconds = 1.0;
    for (const char* language : {"fr", "es", "it"}) {
        testing::WhisperDecoding decoding(language, settings);
        if (!decoding.loaded()) continue;
        testing::WordErrors streamed, whole;
        double decodeSeconds = 0, audioSeconds = 0;
        std::vector<double> noSpeech;
        int refused = 0;
        const auto chosen = testing::asteriskPrompts(language, prompts, longestPromptSeconds);
        for (const auto& prompt : chosen) {
            const auto audio = testing::withSilence(testing::asMicrophoneAudio(prompt, {16000, 1}), 8000, 8000);
            // The reference and both decoded texts pass through scoredText for the same language,
            // so they are compared in one form.
            const auto reference = testing::scoredText(prompt.reference, language);
            streamed += testing::wordErrors(reference, testing::scoredText(decoding.streamed(audio.samples), language));
            // Times the whole decode alone; the streamed run above and the scoring below stay
            // outside.
            const auto start = Clock::now();
            const auto text = decoding.whole(audio.samples);
            decodeSeconds += std::chrono::duration<double>(Clock::now() - start).count();
            audioSeconds += audio.seconds();
            whole += testing::wordErrors(reference, testing::scoredText(text, language));
            // The decoder keeps the evidence and words of its latest decode, so both are read
            // here, after the whole decode and before the next prompt replaces them.
            noSpeech.push_back(decoding.decoder().lastEvidence().noSpeechProbability);
            // Counts a decode that found words but returned no text. An empty text without words
            // is not counted as refused.
            refused += text.empty() && !decoding.decoder().lastWords().empty();
        }
        // Sorting puts the median at index size / 2 and the highest last; with 30 values the
        // median shown is the 16th, the upper of the middle two.
        std::sort(noSpeech.begin(), noSpeech.end());
        std::printf("| %s | %zu | %zu | %.3f | %.3f | %.3f | %.3f / %.3f | %d |\n", language, chosen.size(),
                    whole.referenceWords, streamed.rate(), whole.rate(), decodeSeconds / audioSeconds,
                    noSpeech.empty() ? 0.0 : noSpeech[noSpeech.size() / 2], noSpeech.empty() ? 0.0 : noSpeech.back(),
                    refused);
    }
    std::printf("\nSounds that are not speech (%zu: silence, white, pink and brown noise, hum, a tone, a sweep, "
                "plucked chords), 6 s each, decoded whole; the no-speech probability, lowest / highest, and how many "
                "give words:\n\n",
                std::size(sounds));
    std::printf("| language | no-speech p, lowest / highest | sounds with words |\n|---|---|---|\n");
    for (const char* language : {"de", "es", "fr", "it", "nl", "pl", "pt", "ru"}) {
        testing::WhisperDecoding decoding(language, settings);
        if (!decoding.loaded()) continue;
        // Started at the opposite ends of the range of a probability, so the first sound sets
        // both.
        double lowest = 1, highest = 0;
        int worded = 0;
        for (const char* sound : sounds) {
            // Adds 1 for a sound that gives text. The probability read next belongs to this
            // decode, so the order matters.
            worded += !decoding.whole(testing::synthesized(std::string("synth ") + sound)).empty();
            const double p = decoding.decoder().lastEvidence().noSpeechProbability;
            lowest = std::min(lowest, p);
            highest = std::max(highest, p);
        }
        std::printf("| %s | %.2f / %.2f | %d |\n", language, lowest, highest, worded);
    }
    constexpr double talkersSeconds = 60;
    // Mixed once, so each language hears the same audio. If it comes back empty, the third table
    // is left out, heading included.
    const auto talkers = fiveTalkers(testing::transcribedRecordings(), talkersSeconds);
    if (talkers.empty()) return;
    std::printf("\nFive talkers (English) with nobody at the microphone, %.0f s, streamed in every served language: "
                "the words written, and the most times one phrase comes in a row:\n\n"
                "| language | words | words a second | a phrase at most, times in a row |\n|---|---|---|---|\n",
                talkersSeconds);
    for (const char* language : {"de", "es", "fr", "it", "nl", "pl", "pt", "ru"}) {
        testing::WhisperDecoding decoding(language, settings);
        if (!decoding.loaded()) continue;
        const auto text = decoding.streamed(talkers);
        // Nobody is dictating, so each word here is one too many: 30 words in the 60 s print as
        // 0.50 a second.
        const auto words = transcriptWords(text).size();
        std::printf("| %s | %zu | %.2f | %zu |\n", language, words, words / talkersSeconds, longestRepeat(text));
    }
}

}  // namespace velmora::bench
