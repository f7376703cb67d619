#include "speech/engine_choice/local_speech_service.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <thread>

#include "platform/system/xdg_data_directories.h"
#include "speech/engine_choice/model_locator.h"
#include "speech/pocketsphinx/pocketsphinx_recognition.h"
#include "tests/speech/support/audio_feeder.h"
#include "tests/speech/support/microphone_audio.h"
#include "tests/speech/support/recordings.h"
#include "tests/speech/support/result_log.h"
#include "tests/speech/support/word_error_rate.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto generousTimeout = std::chrono::seconds(120);

testing::Recording recording(const std::string& name) {
    for (auto& recording : testing::transcribedRecordings()) {
        if (recording.name == name) return recording;
    }
    ADD_FAILURE() << "no recording " << name;
    return {};
}

std::shared_ptr<RecognitionRequest> newRequest(bool capitalised = false) {
    auto request = std::make_shared<RecognitionRequest>();
    request->setShouldReportPartialResults(true);
    request->setCapitalises(capitalised);
    return request;
}

// Whatever else came, the last call is the one final result and every call
// before it is a partial.
void expectPartialsThenOneFinal(const std::vector<ResultLog::Call>& calls) {
    ASSERT_FALSE(calls.empty());
    EXPECT_TRUE(calls.back().isFinal()) << (calls.back().error ? calls.back().error->description : "");
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) EXPECT_TRUE(calls[i].isPartial()) << "call " << i;
}

std::size_t secondsOfFrames(double seconds, AudioFormat format) {
    return static_cast<std::size_t>(seconds * format.sampleRate);
}

std::string finalText(const std::vector<ResultLog::Call>& calls) {
    return !calls.empty() && calls.back().isFinal() ? calls.back().result->bestTranscription.formattedString : "";
}

// Every handler call of a task of `recognizer` fed `audio` to its end.
std::vector<ResultLog::Call> callsOf(SpeechRecognizer& recognizer, const testing::MicrophoneAudio& audio,
                                     bool capitalised = false) {
    auto request = newRequest(capitalised);
    ResultLog log;
    auto task = recognizer.recognitionTask(request, log.handler());
    testing::feed(*request, audio);
    request->endAudio();
    EXPECT_TRUE(log.waitForEnd(generousTimeout));
    task.reset();
    return log.calls();
}

class SpeechServiceTest : public ::testing::Test {
protected:
    std::vector<ResultLog::Call> recognise(const testing::MicrophoneAudio& audio, bool capitalised = false) {
        return callsOf(*english, audio, capitalised);
    }

    // Feeds the first half of a long reading; true once a partial result came.
    bool firstHalfGivesAPartial(RecognitionRequest& request, const ResultLog& log) const {
        testing::feed(request, longReading, testing::allAtOnce, 0, halfOfTheReading);
        return log.waitForPartial(generousTimeout);
    }
    void feedTheSecondHalf(RecognitionRequest& request) const {
        testing::feed(request, longReading, testing::allAtOnce, halfOfTheReading);
        request.endAudio();
    }

    LocalSpeechService service{xdgDataDirectoriesFromEnvironment()};
    std::shared_ptr<SpeechRecognizer> english = service.recognizer({"en_US"});

private:
    const testing::MicrophoneAudio longReading =
        testing::asMicrophoneAudio(recording("sense_and_sensibility_01_austen_64kb-0870"));
    const std::size_t halfOfTheReading = longReading.samples.size() / longReading.format.channelCount / 2;
};

TEST_F(SpeechServiceTest, EnglishIsOnDeviceAndAvailable) {
    ASSERT_TRUE(english);
    EXPECT_TRUE(english->supportsOnDeviceRecognition());
    EXPECT_TRUE(english->isAvailable());
    EXPECT_FALSE(service.recognizer({"ja_JP"}));
    EXPECT_FALSE(service.recognizer({"../en_US"}));
}

// pocketsphinx_continuous -infile on the same 16 kHz files scores a combined
// WER of 0.375 (36 errors in 96 words, measured on Debian 12; bench/speech/run
// measures both side by side). Through a 48 kHz stereo microphone path this
// service must beat it. After a pause every utterance has had its second
// pass; audio that ends straight after the last word leaves the last
// utterance with its streaming words.
struct Ending {
    const char* name;
    double pauseSeconds;
    double mostWordErrorRate;
};

class RecordedSpeech : public SpeechServiceTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(RecordedSpeech, IsTranscribedBetterThanByTheEngineProgram) {
    testing::WordErrors total;
    for (const auto& recording : testing::transcribedRecordings()) {
        SCOPED_TRACE(recording.name);
        auto audio = testing::asMicrophoneAudio(recording);
        ASSERT_FALSE(audio.samples.empty());
        audio = testing::withSilence(std::move(audio), 0, secondsOfFrames(GetParam().pauseSeconds, audio.format));
        const auto calls = recognise(audio);
        expectPartialsThenOneFinal(calls);
        const auto text = finalText(calls);
        total += testing::wordErrors(recording.reference, text);
        std::cout << recording.name << ": " << text << '\n';
    }
    std::cout << "combined WER " << total.rate() << " over " << total.referenceWords << " words\n";
    EXPECT_LE(total.rate(), GetParam().mostWordErrorRate);
}

INSTANTIATE_TEST_SUITE_P(Endings, RecordedSpeech,
                         ::testing::Values(Ending{"AfterAPause", 1.0, 0.25}, Ending{"StraightAfterTheLastWord", 0, 0.36}),
                         [](const auto& info) { return std::string(info.param.name); });

// An utterance that ends at a pause is decoded again: its words change
// (this recording's do), and each change is flagged as a revision, since
// nothing new was heard. The final result is the last partial one.
TEST_F(SpeechServiceTest, AnUtteranceEndedByAPauseIsRevised) {
    const auto audio = testing::asMicrophoneAudio(recording("sense_and_sensibility_01_austen_64kb-0870"));
    const auto calls = recognise(testing::withSilence(audio, 0, secondsOfFrames(1.0, audio.format)));
    expectPartialsThenOneFinal(calls);
    ASSERT_GE(calls.size(), 2u);
    const auto firstRevision =
        std::find_if(calls.begin(), calls.end(), [](const ResultLog::Call& call) { return call.isRevision(); });
    ASSERT_NE(firstRevision, calls.end());
    EXPECT_NE(firstRevision, calls.begin()) << "streaming words come first";
    for (auto call = firstRevision; call + 1 != calls.end(); ++call) EXPECT_TRUE(call->isRevision());
    EXPECT_EQ(finalText(calls), calls[calls.size() - 2].result->bestTranscription.formattedString);
}

// Speech without a pause is still cut into utterances of bounded length, each
// revised in its turn. A cut may fall inside a word, so only more utterances
// and a transcript that goes on after the cuts are asserted; an ended
// utterance is counted by its revision, which is not reported when it
// changes nothing.
TEST_F(SpeechServiceTest, SpeechWithoutAPauseIsCutAtTheLongestUtterance) {
    const auto reading = recording("sense_and_sensibility_01_austen_64kb-0870");
    const auto audio = testing::withSilence(testing::asMicrophoneAudio(reading), 0, secondsOfFrames(1.0, {48000, 2}));
    const auto utterancesEnded = [&](double longestUtteranceSeconds) {
        DecoderSettings settings;
        settings.longestUtteranceSeconds = longestUtteranceSeconds;
        const auto recognizer = pocketsphinxRecognizer(
            std::get<PocketsphinxModelFiles>(*ModelLocator(xdgDataDirectoriesFromEnvironment()).locate("en_US")), settings);
        const auto calls = callsOf(*recognizer, audio);
        expectPartialsThenOneFinal(calls);
        std::size_t ended = 0;
        for (std::size_t i = 1; i < calls.size(); ++i) ended += calls[i].isRevision() && !calls[i - 1].isRevision();
        EXPECT_GE(testing::wordsInCommon(finalText(calls), reading.reference), 8u) << finalText(calls);
        return ended;
    };
    const std::size_t atPauses = utterancesEnded(DecoderSettings{}.longestUtteranceSeconds);
    const std::size_t every3Seconds = utterancesEnded(3.0);
    std::cout << "utterances: " << atPauses << " at pauses, " << every3Seconds << " cut every 3 s\n";
    EXPECT_GT(every3Seconds, atPauses);
}

// Where the 10 ms frames fall against the speech, and how the audio comes
// in pieces, move the words. Both passes start their frames at a place the
// speech fixes, so the same speech gives the same final words however much
// silence the capture caught before it: after a pause (the second pass's
// words) and when the audio ends 0.1 s after the last word (the streaming
// words). The silence is digital, as from a virtual microphone, and at least
// half a second long: the streaming pass decodes the speech with the 0.3 s
// before it, which must be the same each time.
TEST_F(SpeechServiceTest, FinalWordsDoNotDependOnWhereTheFramesFall) {
    for (const double pauseSeconds : {1.0, 0.1}) {
        for (const char* name : {"sense_and_sensibility_01_austen_64kb-0920", "sense_and_sensibility_01_austen_64kb-0930",
                                 "cards-005"}) {
            SCOPED_TRACE(::testing::Message() << name << ", " << pauseSeconds << " s after the last word");
            const auto audio = testing::asMicrophoneAudio(recording(name));
            const auto halfASecond = secondsOfFrames(0.5, audio.format);
            std::set<std::string> finals;
            // 37, 80 and 123 samples at 16 kHz: three frames at 48 kHz make one.
            for (const std::size_t shift : {0, 37, 80, 123, 1500}) {
                finals.insert(finalText(recognise(testing::withSilence(
                    audio, halfASecond + 3 * shift, secondsOfFrames(pauseSeconds, audio.format)))));
            }
            EXPECT_EQ(finals.size(), 1u) << ::testing::PrintToString(finals);
        }
    }
}

TEST_F(SpeechServiceTest, PartialResultsArriveWhileAudioFlows) {
    auto request = newRequest();
    ResultLog log;
    auto task = english->recognitionTask(request, log.handler());

    EXPECT_TRUE(firstHalfGivesAPartial(*request, log));
    feedTheSecondHalf(*request);
    ASSERT_TRUE(log.waitForEnd(generousTimeout));
    task.reset();

    // The words come a few at a time.
    const auto changes = log.calls();
    expectPartialsThenOneFinal(changes);
    EXPECT_GE(changes.size(), 3u);
}

TEST_F(SpeechServiceTest, CapitalisingRequestCapitalisesTheTranscript) {
    const auto calls = recognise(testing::asMicrophoneAudio(recording("goforward")), true);
    expectPartialsThenOneFinal(calls);
    const auto text = finalText(calls);
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(text.front()))) << text;
}

TEST_F(SpeechServiceTest, AudioAppendedBeforeTheTaskStartsIsDecoded) {
    const auto goforward = recording("goforward");
    const auto audio = testing::asMicrophoneAudio(goforward);
    auto request = newRequest();
    testing::feed(*request, audio);
    request->endAudio();
    ResultLog log;
    auto task = english->recognitionTask(request, log.handler());
    ASSERT_TRUE(log.waitForEnd(generousTimeout));
    task.reset();

    const auto calls = log.calls();
    expectPartialsThenOneFinal(calls);
    EXPECT_LE(testing::wordErrors(goforward.reference, finalText(calls)).rate(), 0.25) << finalText(calls);
}

TEST_F(SpeechServiceTest, AudioWithoutSpeechGivesAnEmptyFinalResult) {
    testing::MicrophoneAudio silence{std::vector<float>(2 * 48000 * 2, 0.0f), {48000, 2}};
    const auto calls = recognise(silence);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls.back().isFinal());
    EXPECT_EQ(finalText(calls), "");
}

TEST_F(SpeechServiceTest, CaptureFailureEndsWithOneError) {
    const auto audio = testing::asMicrophoneAudio(recording("goforward"));
    auto request = newRequest();
    ResultLog log;
    auto task = english->recognitionTask(request, log.handler());
    testing::feed(*request, audio, testing::allAtOnce, 0, 16000);
    request->captureFailed("the microphone was unplugged");
    ASSERT_TRUE(log.waitForEnd(generousTimeout));
    task.reset();

    const auto calls = log.calls();
    ASSERT_TRUE(calls.back().error);
    EXPECT_NE(calls.back().error->description.find("the microphone was unplugged"), std::string::npos);
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) EXPECT_TRUE(calls[i].isPartial());
}

TEST_F(SpeechServiceTest, NoCallAfterCancelReturns) {
    auto request = newRequest();
    ResultLog log;
    auto task = english->recognitionTask(request, log.handler());
    ASSERT_TRUE(firstHalfGivesAPartial(*request, log));

    task->cancel();
    const auto callsAtCancel = log.calls().size();
    feedTheSecondHalf(*request);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(log.calls().size(), callsAtCancel);
    task.reset();
    EXPECT_EQ(log.calls().size(), callsAtCancel);
    for (const auto& call : log.calls()) EXPECT_TRUE(call.isPartial());
}

TEST_F(SpeechServiceTest, CancelWhileTheModelLoadsOrNoAudioComes) {
    for (bool withAudio : {false, true}) {
        SCOPED_TRACE(withAudio ? "with audio" : "without audio");
        auto request = newRequest();
        if (withAudio) {
            testing::feed(*request, testing::asMicrophoneAudio(recording("goforward")));
            request->endAudio();
        }
        ResultLog log;
        auto task = english->recognitionTask(request, log.handler());
        task->cancel();
        task.reset();
        EXPECT_TRUE(log.calls().empty());
    }
}

// The handler may end its own task from the task's thread, by cancelling it
// or by dropping the last reference to it: at its first call, or at the first
// revision, while a second pass is due.
enum class Way { cancel, destroy };
enum class When { firstCall, firstRevision };

class HandlerEndsItsTask : public SpeechServiceTest, public ::testing::WithParamInterface<std::tuple<Way, When>> {};

TEST_P(HandlerEndsItsTask, WithoutDeadlockOrFurtherCalls) {
    const auto [way, when] = GetParam();
    const auto audio = when == When::firstCall
                           ? testing::asMicrophoneAudio(recording("goforward"))
                           : testing::withSilence(testing::asMicrophoneAudio(recording("sense_and_sensibility_01_austen_64kb-0870")),
                                                  0, 48000);
    auto request = newRequest();
    std::unique_ptr<RecognitionTask> task;
    std::atomic<bool> started = false;
    std::atomic<bool> ended = false;
    std::atomic<int> callsAfterTheEnd = 0;
    ResultLog log;
    auto record = log.handler();
    task = english->recognitionTask(request, [&, record](auto result, auto error) {
        while (!started) std::this_thread::yield();
        if (ended) ++callsAfterTheEnd;
        const bool endsHere = when == When::firstCall || (result && result->isRevision);
        if (endsHere && !ended) {
            if (way == Way::destroy) {
                task.reset();
            } else {
                task->cancel();
            }
            // Only now may the test's thread touch `task` again.
            ended = true;
        }
        record(result, error);
    });
    started = true;
    testing::feed(*request, audio);
    request->endAudio();
    const auto deadline = std::chrono::steady_clock::now() + generousTimeout;
    while (!ended && !log.waitForEnd(0s) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(ended);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(callsAfterTheEnd, 0);
    if (way == Way::cancel) task.reset();
}

INSTANTIATE_TEST_SUITE_P(Ways, HandlerEndsItsTask,
                         ::testing::Combine(::testing::Values(Way::cancel, Way::destroy),
                                            ::testing::Values(When::firstCall, When::firstRevision)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Way::destroy ? "Destroy" : "Cancel") +
                                    (std::get<1>(info.param) == When::firstCall ? "AtTheFirstCall"
                                                                                : "AtTheFirstRevision");
                         });

// Every library the service uses stays quiet: stdout carries the host's
// records and stderr must stay empty.
TEST_F(SpeechServiceTest, DecodingWritesNothingToStdoutOrStderr) {
    const auto audio = testing::asMicrophoneAudio(recording("goforward"));
    char path[] = "/tmp/velmora-speech-output-XXXXXX";
    const int capture = mkstemp(path);
    ASSERT_GE(capture, 0);
    std::cout.flush();
    const int savedOut = dup(1);
    const int savedErr = dup(2);
    dup2(capture, 1);
    dup2(capture, 2);

    std::vector<ResultLog::Call> calls;
    {
        auto request = newRequest();
        ResultLog log;
        auto task = english->recognitionTask(request, log.handler());
        testing::feed(*request, audio);
        request->endAudio();
        log.waitForEnd(generousTimeout);
        task.reset();
        auto failing = service.recognizer({"xx_XX"});  // not installed: must not log either
        calls = log.calls();
    }

    fflush(stdout);
    fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    struct stat written {};
    fstat(capture, &written);
    close(capture);
    unlink(path);
    EXPECT_EQ(written.st_size, 0);
    expectPartialsThenOneFinal(calls);
}

class AlsaPrompts : public SpeechServiceTest, public ::testing::WithParamInterface<testing::Recording> {};

TEST_P(AlsaPrompts, GiveATranscript) {
    const auto audio = testing::asMicrophoneAudio(GetParam());
    ASSERT_FALSE(audio.samples.empty());
    const auto calls = recognise(audio);
    expectPartialsThenOneFinal(calls);
    EXPECT_FALSE(finalText(calls).empty());
}

INSTANTIATE_TEST_SUITE_P(Recorded48kHz, AlsaPrompts, ::testing::ValuesIn(testing::alsaPrompts()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace velmora::testing
