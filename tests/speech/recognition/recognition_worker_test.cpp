#include "speech/recognition/recognition_worker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/speech/support/result_log.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

struct Decode {
    std::string text;
    bool isRevision = false;
};

struct Delivered {
    std::string text;
    bool isRevision;
    bool hasNewWords;

    bool operator==(const Delivered&) const = default;
    friend void PrintTo(const Delivered& d, std::ostream* out) {
        *out << '"' << d.text << '"' << (d.isRevision ? " revision" : "") << (d.hasNewWords ? " new words" : "");
    }
};

// Runs `body` as an engine would, with the partials asked for, and returns
// every delivery.
std::vector<ResultLog::Call> deliveries(const WorkerRecognitionTask::Body& body, double agreementSeconds = 0) {
    auto request = std::make_shared<RecognitionRequest>();
    request->setShouldReportPartialResults(true);
    ResultLog log;
    {
        WorkerRecognitionTask task(request, log.handler(), body,
                                   PartialStabilizerSettings{.agreementSeconds = agreementSeconds});
        EXPECT_TRUE(log.waitForEnd(10s));
    }
    return log.calls();
}

// Runs `decodes` through a task's context as an engine reports them, then
// ends with a final result, and returns the partial results delivered. No
// agreement time: a word shows once two decodes in a row agree on it.
std::vector<Delivered> partialsDelivered(const std::vector<Decode>& decodes) {
    const auto calls = deliveries([&decodes](RecognitionContext& context) {
        for (const auto& decode : decodes) context.reportPartial(decode.text, decode.isRevision);
        context.deliver(RecognitionResult{{"end"}, true}, std::nullopt);
    });
    std::vector<Delivered> delivered;
    for (const auto& call : calls) {
        if (call.isPartial()) {
            delivered.push_back({call.result->bestTranscription.formattedString, call.result->isRevision,
                                 call.result->hasNewWords});
        }
    }
    return delivered;
}

// Decodes come far more often than the words change: only what a reader sees
// change crosses to the receiver, which is told whether it is new speech.
TEST(RecognitionContext, DeliversOnlyChangesAndSaysWhetherTheyBringNewWords) {
    const auto delivered = partialsDelivered({
        {""},                           // nothing heard yet
        {"hello"},                      // the first word
        {"hello"},                      // the same again
        {"Hello."},                     // the same word, written otherwise
        {"Hello. World"},               // a new word
        {"Hello, world.", true},        // the ended speech decoded again
        {"Hello, world.", true},        // and again, the same
        {"Hello, world. Again", false},  // speech goes on
    });
    EXPECT_EQ(delivered, (std::vector<Delivered>{
                             {"hello", false, true},
                             {"Hello.", false, false},
                             {"Hello. World", false, true},
                             {"Hello, world.", true, false},
                             {"Hello, world. Again", false, true},
                         }));
}

// An engine that knows when its words' speech was heard says so with them;
// a revision that knows it is delivered even when what a reader sees stays.
TEST(RecognitionContext, SaysHowLongAgoTheSpeechWasHeardWhereTheEngineKnows) {
    const auto calls = deliveries([](RecognitionContext& context) {
        context.reportPartial("hello", false, 0.75);
        context.reportPartial("hello world", false);
        context.reportPartial("hello world", false, 0.5);  // the same again: nothing
        context.reportPartial("hello world", true, 0.6);   // ended, where it was heard
        context.reportPartial("hello world", true);        // ended, and nothing known: nothing
        context.deliver(RecognitionResult{{"hello world"}, true}, std::nullopt);
    });
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].result->heardSecondsAgo, 0.75);
    EXPECT_EQ(calls[1].result->heardSecondsAgo, std::nullopt);
    EXPECT_TRUE(calls[2].result->isRevision);
    EXPECT_FALSE(calls[2].result->hasNewWords);
    EXPECT_EQ(calls[2].result->heardSecondsAgo, 0.6);
}

// A pause told before its decode is the words as shown, as a revision that
// places the pause: the stabilizer's held-back words stay held back.
TEST(RecognitionContext, APauseIsTheWordsAsShownPlacingThePause) {
    const auto calls = deliveries(
        [](RecognitionContext& context) {
            context.reportSpeechHeard(0.4);  // nothing shown yet: nothing
            context.reportPartial("hello", false);
            context.reportPartial("hello world", false);  // "world" not yet agreed on
            context.reportSpeechHeard(0.3);
            context.deliver(RecognitionResult{{"hello world"}, true}, std::nullopt);
        },
        10);
    ASSERT_EQ(calls.size(), 3u);
    const auto& pause = *calls[1].result;
    EXPECT_EQ(pause.bestTranscription.formattedString, calls[0].result->bestTranscription.formattedString);
    EXPECT_TRUE(pause.isRevision);
    EXPECT_FALSE(pause.hasNewWords);
    EXPECT_EQ(pause.heardSecondsAgo, 0.3);
}

// Whatever the engine, a symbol or a sound label reaches no record, and a
// decode that holds nothing else changes nothing a reader sees.
TEST(RecognitionContext, PassesOnlyTheSpokenWords) {
    const auto calls = deliveries([](RecognitionContext& context) {
        context.reportPartial("\u266a", false);
        context.reportPartial("Hello.", false);
        context.reportPartial("Hello. \u266a", false);
        context.reportPartial("Hello. [Music]", true);
        context.reportPartial("(laughs) Hello. World", false);
        context.finish("Hello. World (applause) \u266a", std::nullopt);
    });
    std::vector<std::string> texts;
    for (const auto& call : calls) texts.push_back(call.result->bestTranscription.formattedString);
    EXPECT_EQ(texts, (std::vector<std::string>{"Hello.", "Hello. World", "Hello. World"}));
    ASSERT_FALSE(calls.empty());
    EXPECT_TRUE(calls.back().isFinal());
}

TEST(RecognitionContext, DeliversNoPartialsWhenTheRequestWantsNone) {
    auto request = std::make_shared<RecognitionRequest>();
    ResultLog log;
    {
        WorkerRecognitionTask task(request, log.handler(), [](RecognitionContext& context) {
            context.reportPartial("hello", false);
            context.deliver(RecognitionResult{{"hello"}, true}, std::nullopt);
        });
        EXPECT_TRUE(log.waitForEnd(10s));
    }
    const auto calls = log.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].isFinal());
}

}  // namespace
}  // namespace velmora::testing
