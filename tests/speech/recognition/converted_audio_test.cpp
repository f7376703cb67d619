#include "speech/recognition/converted_audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "speech/recognition/engine_audio.h"
#include "tests/speech/support/result_log.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

struct Window {
    std::size_t samples;
    bool ended;

    bool operator==(const Window&) const = default;
    friend void PrintTo(const Window& w, std::ostream* out) { *out << w.samples << (w.ended ? " ended" : ""); }
};

// The windows an engine taking `windowSamples` at a time gets from
// `request`, up to the end of the audio or `most` windows.
std::vector<Window> windowsTaken(const std::shared_ptr<RecognitionRequest>& request, std::size_t windowSamples,
                                 ResultLog& log, std::size_t most = 100) {
    std::vector<Window> windows;
    {
        WorkerRecognitionTask task(request, log.handler(), [&](RecognitionContext& context) {
            ConvertedAudio<float> audio(context, windowSamples);
            std::vector<float> window;
            while (windows.size() < most && audio.take(window)) {
                windows.push_back({window.size(), audio.ended()});
                if (audio.ended()) break;
            }
            context.deliver(RecognitionResult{{""}, true}, std::nullopt);
        });
        EXPECT_TRUE(log.waitForEnd(10s));
    }
    return windows;
}

void append(RecognitionRequest& request, double seconds, AudioFormat format) {
    const auto frames = static_cast<std::uint32_t>(seconds * format.sampleRate);
    const std::vector<float> samples(std::size_t{frames} * format.channelCount, 0.1f);
    request.append({samples.data(), frames, format});
}

// What the request had goes out as 16 kHz mono in whole windows, the rest of
// it as a shorter one.
TEST(ConvertedAudio, HandsOutWholeWindowsAndTheRestAtTheEnd) {
    auto request = std::make_shared<RecognitionRequest>();
    for (int i = 0; i < 7; ++i) append(*request, 0.01, {48000, 2});  // 10 ms fragments, 70 ms in all
    request->endAudio();
    ResultLog log;
    const auto windows = windowsTaken(request, 512, log);

    ASSERT_GE(windows.size(), 2u);
    std::size_t total = 0;
    for (std::size_t i = 0; i + 1 < windows.size(); ++i) {
        EXPECT_EQ(windows[i], (Window{512, false})) << "window " << i;
        total += windows[i].samples;
    }
    EXPECT_TRUE(windows.back().ended);
    EXPECT_LE(windows.back().samples, 512u);
    total += windows.back().samples;
    EXPECT_NEAR(static_cast<double>(total), 0.07 * engineSampleRate, 16);  // the resampler's edges aside
}

TEST(ConvertedAudio, AudioEndingOnAWindowEndsWithIt) {
    auto request = std::make_shared<RecognitionRequest>();
    append(*request, 0.064, {16000, 1});  // two windows of 512, nothing to resample
    request->endAudio();
    ResultLog log;
    EXPECT_EQ(windowsTaken(request, 512, log), (std::vector<Window>{{512, false}, {512, true}}));
}

// Audio is never held back waiting for a window to fill: the engine hears the
// newest audio as soon as it comes.
TEST(ConvertedAudio, LessThanAWindowGoesOutAtOnce) {
    auto request = std::make_shared<RecognitionRequest>();
    append(*request, 0.01, {16000, 1});
    ResultLog log;
    const auto windows = windowsTaken(request, 512, log, 1);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_GT(windows[0].samples, 0u);  // 160 but what the resampler holds back
    EXPECT_FALSE(windows[0].ended);
}

// The audio captured before the audio server went away is still heard: it
// goes out and ends the audio, and the engine's final result comes from it.
// Only when nothing was heard is the failure the outcome, in the audio
// system's own words.
struct CaptureFailureCase {
    const char* name;
    std::string transcript;  // what the engine heard in the audio before the failure
    std::optional<std::string> finalText;

    friend void PrintTo(const CaptureFailureCase& c, std::ostream* out) { *out << c.name; }
};

class CaptureFailure : public ::testing::TestWithParam<CaptureFailureCase> {};

TEST_P(CaptureFailure, EndsTheAudioAfterWhatWasCapturedBeforeIt) {
    auto request = std::make_shared<RecognitionRequest>();
    append(*request, 0.1, {48000, 1});
    request->captureFailed("Connection terminated");
    ResultLog log;
    std::vector<Window> windows;
    std::optional<std::string> failure;
    {
        WorkerRecognitionTask task(request, log.handler(), [&](RecognitionContext& context) {
            ConvertedAudio<float> audio(context, 512);
            std::vector<float> window;
            while (audio.take(window)) {
                windows.push_back({window.size(), audio.ended()});
                if (audio.ended()) break;
            }
            failure = audio.captureFailure();
            context.finish(GetParam().transcript, audio.captureFailure());
        });
        ASSERT_TRUE(log.waitForEnd(10s));
    }

    std::size_t total = 0;
    for (const auto& window : windows) total += window.samples;
    EXPECT_NEAR(static_cast<double>(total), 0.1 * engineSampleRate, 16);  // the resampler's edges aside
    ASSERT_FALSE(windows.empty());
    EXPECT_TRUE(windows.back().ended);
    EXPECT_EQ(failure, "Connection terminated");

    const auto calls = log.calls();
    ASSERT_EQ(calls.size(), 1u);
    if (GetParam().finalText) {
        ASSERT_TRUE(calls[0].isFinal());
        EXPECT_EQ(calls[0].result->bestTranscription.formattedString, *GetParam().finalText);
        EXPECT_FALSE(calls[0].error.has_value());
    } else {
        ASSERT_TRUE(calls[0].error.has_value());
        EXPECT_EQ(calls[0].error->audioFailure, "Connection terminated");
        EXPECT_FALSE(calls[0].result.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(ConvertedAudio, CaptureFailure,
                         ::testing::Values(CaptureFailureCase{"words_heard", "Hello there.", "Hello there."},
                                           CaptureFailureCase{"nothing_heard", "", std::nullopt},
                                           CaptureFailureCase{"only_a_mark_heard", ".", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::testing
