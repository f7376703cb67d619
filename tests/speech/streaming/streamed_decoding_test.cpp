// The neural engine's streamed transcript against what its model writes when
// it hears the whole recording at once, on speech with the pauses people
// make while they think; and no words from audio that holds no speech.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <numbers>

#include "speech/moonshine/neural_model_files.h"
#include "tests/speech/support/neural_decoding.h"
#include "tests/speech/support/paragraphs.h"
#include "tests/speech/support/recording_conditions.h"
#include "tests/speech/support/recordings.h"
#include "tests/speech/support/synthesized_sound.h"
#include "tests/speech/support/word_error_rate.h"
#include "tests/speech/support/written_form.h"
#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

NeuralDecoding& decoding() {
    static NeuralDecoding decoding(neuralModelIn(VELMORA_ENGLISH_MODEL), NeuralSettings{});
    return decoding;
}

class StreamedParagraph : public ::testing::TestWithParam<Paragraph> {};

TEST_P(StreamedParagraph, HasAtMostOneWordErrorMoreThanOneDecodeOfTheWholeRecording) {
    const auto& paragraph = GetParam();
    ASSERT_FALSE(paragraph.samples.empty()) << "sox could not read " << paragraph.name;
    ASSERT_TRUE(decoding().loaded());
    const auto whole = decoding().whole(paragraph.samples);
    const auto streamed = decoding().streamed(paragraph.samples);
    const auto wholeErrors = wordErrors(paragraph.reference, whole);
    const auto streamedErrors = wordErrors(paragraph.reference, streamed);
    std::cout << paragraph.name << ": whole " << wholeErrors.errors << " errors: " << whole << "\n"
              << paragraph.name << ": streamed " << streamedErrors.errors << " errors: " << streamed << "\n";
    EXPECT_LE(streamedErrors.errors, wholeErrors.errors + 1);
}

INSTANTIATE_TEST_SUITE_P(Paragraphs, StreamedParagraph, ::testing::ValuesIn(paragraphs()), caseName);

// Speech streamed as a dictation hears it: the recordings each with a
// pause after them, and the paragraphs.
struct Dictated {
    std::string name;
    std::string reference;
    std::vector<float> samples;
};

std::vector<Dictated> dictatedSpeech() {
    std::vector<Dictated> dictated;
    for (const auto& recording : transcribedRecordings()) {
        auto audio = inCondition(recording, recordingCondition("clean"), 1, {}, {16000, 1});
        dictated.push_back({recording.name, recording.reference, std::move(audio.samples)});
    }
    for (const auto& paragraph : paragraphs()) dictated.push_back({paragraph.name, paragraph.reference, paragraph.samples});
    return dictated;
}

// What the host pastes reads as written text, and no worse than what the
// reader saw last.
TEST(StreamedSpeech, EveryFinalIsPunctuatedCapitalisedAndNoWorseThanTheLastPartial) {
    ASSERT_TRUE(decoding().loaded());
    for (const auto& speech : dictatedSpeech()) {
        ASSERT_FALSE(speech.samples.empty()) << "sox could not read " << speech.name;
        SCOPED_TRACE(speech.name);
        const auto run = decoding().streamedRun(speech.samples);
        EXPECT_TRUE(isPunctuatedAndCapitalised(run.final)) << run.final;
        EXPECT_LE(wordErrors(speech.reference, run.final).errors, wordErrors(speech.reference, run.lastPartial()).errors)
            << "last partial: " << run.lastPartial() << "\nfinal: " << run.final;
        for (const auto& report : run.reports) EXPECT_FALSE(holdsNonSpeechSymbol(report.text)) << report.text;
    }
}

constexpr double rate = 16000;

// A tune: notes of a scale with their overtones, each struck and fading,
// over a held chord.
std::vector<float> music(double seconds) {
    std::vector<float> samples(std::size_t(seconds * rate), 0.0f);
    constexpr double noteSeconds = 0.35;
    const double scale[] = {261.6, 293.7, 329.6, 392.0, 440.0, 392.0, 329.6, 293.7};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = i / rate;
        const auto note = static_cast<std::size_t>(t / noteSeconds);
        const double sinceStruck = t - note * noteSeconds;
        const double pitch = scale[note % std::size(scale)];
        double sample = 0;
        for (int overtone = 1; overtone <= 4; ++overtone) {
            sample += std::sin(2 * std::numbers::pi * pitch * overtone * t) / overtone;
        }
        sample *= 0.15 * std::exp(-4 * sinceStruck);
        for (const double chord : {130.8, 164.8, 196.0}) sample += 0.04 * std::sin(2 * std::numbers::pi * chord * t);
        samples[i] = static_cast<float>(sample);
    }
    return samples;
}

struct NoiseCase : NamedCase {
    std::vector<float> samples;
};

class AudioWithoutSpeech : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(AudioWithoutSpeech, GivesNoWords) {
    ASSERT_FALSE(GetParam().samples.empty()) << "sox could not make " << GetParam().name;
    ASSERT_TRUE(decoding().loaded());
    EXPECT_EQ(decoding().streamed(GetParam().samples), "");
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, AudioWithoutSpeech,
    ::testing::Values(NoiseCase{"silence", std::vector<float>(std::size_t(10 * rate), 0.0f)},
                      NoiseCase{"white", synthesized("synth 10 whitenoise vol 0.2")},
                      NoiseCase{"pink", synthesized("synth 10 pinknoise vol 0.3")},
                      // Mains hum: 50 Hz and its overtones.
                      NoiseCase{"hum", synthesized("synth 10 sine 50 sine 100 sine 150 remix 1-3 vol 0.2")},
                      NoiseCase{"music", music(10)}),
    caseName);

}  // namespace
}  // namespace velmora::testing
