// The word errors of both engines on a few recordings, clean and in three
// of the conditions people really dictate in, and on paragraphs (speech with
// pauses between its phrases) in babble, against the baseline committed
// beside this file. Decoding a file is deterministic, so a change of
// settings or code that loses words in noise fails here, not in the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <iostream>
#include <map>
#include <sstream>
#include <tuple>

#include "speech/engine_choice/local_speech_service.h"
#include "speech/engine_choice/model_locator.h"
#include "speech/moonshine/neural_recognition.h"
#include "speech/pocketsphinx/pocketsphinx_recognition.h"
#include "tests/speech/support/audio_feeder.h"
#include "tests/speech/support/paragraphs.h"
#include "tests/speech/support/recording_conditions.h"
#include "tests/speech/support/recordings.h"
#include "tests/speech/support/result_log.h"
#include "tests/speech/support/word_error_rate.h"
#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

const std::filesystem::path baselineFile = VELMORA_WORD_ERROR_BASELINE;
constexpr auto generousTimeout = std::chrono::seconds(120);
// A change of one word per recording is noise in the figures, not a fault.
constexpr std::size_t allowedExtraErrors = 1;

const std::vector<std::string> gateRecordings = {
    "sense_and_sensibility_01_austen_64kb-0870",
    "sense_and_sensibility_01_austen_64kb-0890",
    "sense_and_sensibility_01_austen_64kb-0920",
    "cards-005",
};
// Babble 5 dB below the speech is where settings that save CPU on clean
// speech lose the most words.
const std::vector<std::string> gateConditions = {"clean", "babble 10 dB", "babble 5 dB", "reverberant"};
// Speech with pauses between its phrases, where what a phrase is decoded
// with counts, in a crowd.
const std::vector<std::string> gateParagraphs = {"austen", "cards", "beckett"};
const std::vector<std::string> paragraphConditions = {"babble 10 dB", "babble 5 dB"};

using BaselineKey = std::tuple<std::string, std::string, std::string>;  // engine, recording, condition

// Lines "engine<TAB>recording<TAB>condition<TAB>word errors"; '#' starts a comment.
std::map<BaselineKey, std::size_t> readBaseline() {
    std::map<BaselineKey, std::size_t> baseline;
    std::ifstream in(baselineFile);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string engine, recording, condition, errors;
        if (std::getline(fields, engine, '\t') && std::getline(fields, recording, '\t') &&
            std::getline(fields, condition, '\t') && std::getline(fields, errors)) {
            baseline[{engine, recording, condition}] = std::stoul(errors);
        }
    }
    return baseline;
}

std::string finalTranscript(SpeechRecognizer& recognizer, const MicrophoneAudio& audio) {
    auto request = std::make_shared<RecognitionRequest>();
    request->setShouldReportPartialResults(true);
    ResultLog log;
    auto task = recognizer.recognitionTask(request, log.handler());
    feed(*request, audio);
    request->endAudio();
    EXPECT_TRUE(log.waitForEnd(generousTimeout));
    task.reset();
    const auto calls = log.calls();
    if (calls.empty() || !calls.back().isFinal()) return "(no final result)";
    return calls.back().result->bestTranscription.formattedString;
}

struct GatedEngine : NamedCase {
    std::function<std::shared_ptr<SpeechRecognizer>()> recognizer;
};

class WordErrorGate : public ::testing::TestWithParam<GatedEngine> {};

// Prints each case as a baseline line, so a deliberate change of the
// figures is a copy into the baseline file.
TEST_P(WordErrorGate, LosesAtMostOneWordPerRecordingAgainstTheBaseline) {
    const auto baseline = readBaseline();
    const auto recognizer = GetParam().recognizer();
    ASSERT_TRUE(recognizer && recognizer->isAvailable());
    const auto check = [&](const std::string& name, const std::string& conditionName, const std::string& reference,
                           const MicrophoneAudio& audio) {
        SCOPED_TRACE(name + " " + conditionName);
        ASSERT_FALSE(audio.samples.empty()) << "sox could not make the condition";
        const auto transcript = finalTranscript(*recognizer, audio);
        const auto errors = wordErrors(reference, transcript).errors;
        std::cout << GetParam().name << '\t' << name << '\t' << conditionName << '\t' << errors << "\t# " << transcript
                  << '\n';
        const auto expected = baseline.find({GetParam().name, name, conditionName});
        if (expected == baseline.end()) {
            ADD_FAILURE() << "no baseline for this case in " << baselineFile;
            return;
        }
        EXPECT_LE(errors, expected->second + allowedExtraErrors) << transcript;
    };
    const auto recordings = transcribedRecordings();
    for (const auto& name : gateRecordings) {
        const auto recording = std::find_if(recordings.begin(), recordings.end(), [&](auto& r) { return r.name == name; });
        ASSERT_NE(recording, recordings.end()) << name;
        for (const auto& conditionName : gateConditions) {
            check(name, conditionName, recording->reference,
                  inCondition(*recording, recordingCondition(conditionName), 1.0, recordings));
        }
    }
    for (const auto& paragraph : paragraphs()) {
        if (std::find(gateParagraphs.begin(), gateParagraphs.end(), paragraph.name) == gateParagraphs.end()) continue;
        // The babble is made of recordings the paragraph does not hold.
        std::vector<Recording> others;
        std::copy_if(recordings.begin(), recordings.end(), std::back_inserter(others), [&](const Recording& r) {
            return std::find(paragraph.recordings.begin(), paragraph.recordings.end(), r.name) ==
                   paragraph.recordings.end();
        });
        for (const auto& conditionName : paragraphConditions) {
            check(paragraph.name, conditionName, paragraph.reference,
                  inCondition(paragraph.samples, paragraph.name, recordingCondition(conditionName), 1.0, others));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, WordErrorGate,
    ::testing::Values(
        GatedEngine{"pocketsphinx",
                    [] {
                        return pocketsphinxRecognizer(
                            std::get<PocketsphinxModelFiles>(*ModelLocator({}).locate("en_US")));
                    }},
        GatedEngine{"neural",
                    [] {
                        return neuralRecognizer(neuralModelIn(VELMORA_ENGLISH_MODEL));
                    }},
        // As the tool dictates English with the models the build lays out:
        // the neural engine, revised by the multilingual model in a loud room.
        GatedEngine{"english",
                    [] {
                        return LocalSpeechService({VELMORA_BUILD_SHARE}).recognizer(Locale{"en_US"});
                    }}),
    caseName);

// The gate's figures hold only if each condition is the same audio on every
// run and machine.
TEST(RecordingConditions, AreTheSameSamplesEveryTime) {
    const auto recordings = transcribedRecordings();
    for (const auto& condition : recordingConditions()) {
        SCOPED_TRACE(condition.name);
        const auto first = inCondition(recordings.front(), condition, 1.0, recordings);
        ASSERT_FALSE(first.samples.empty());
        EXPECT_EQ(first.samples, inCondition(recordings.front(), condition, 1.0, recordings).samples);
    }
}

// Noise is set against the speech's own level, which the pauses between
// words must not lower: a tone present half the time is at the tone's level.
TEST(RecordingConditions, MeasureTheSpeechLevelWithoutItsPauses) {
    std::vector<float> toneAndPauses(16000, 0.0f);
    for (std::size_t i = 0; i < 8000; ++i) toneAndPauses[i] = 0.5f * std::sin(2 * M_PI * 440 * i / 16000.0);
    EXPECT_NEAR(activeSpeechLevel(toneAndPauses), 0.5 / std::sqrt(2.0), 0.01);
}

// The noise added, clean audio taken from the noisy, is the asked number of
// decibels below the speech's active level, for a noise sox makes and for
// babble made of other recordings.
TEST(RecordingConditions, SetNoiseAtTheAskedLevelBelowTheSpeech) {
    const auto recordings = transcribedRecordings();
    const auto& recording = recordings.front();
    const auto clean = inCondition(recording, recordingCondition("clean"), 1.0, recordings, {16000, 1});
    for (const char* name : {"white noise 10 dB", "babble 5 dB"}) {
        SCOPED_TRACE(name);
        const auto noisy = inCondition(recording, recordingCondition(name), 1.0, recordings, {16000, 1});
        ASSERT_EQ(noisy.samples.size(), clean.samples.size());
        std::vector<float> noise(clean.samples.size());
        for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = noisy.samples[i] - clean.samples[i];
        double power = 0;
        for (float sample : noise) power += double{sample} * sample;
        const double noiseLevel = std::sqrt(power / noise.size());
        const double decibels = 20 * std::log10(activeSpeechLevel(clean.samples) / noiseLevel);
        EXPECT_NEAR(decibels, recordingCondition(name).signalToNoiseDecibels, 0.5);
    }
}

}  // namespace
}  // namespace velmora::testing
