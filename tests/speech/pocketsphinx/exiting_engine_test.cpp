#include <gtest/gtest.h>

#include <iostream>

#include "platform/system/xdg_data_directories.h"
#include "speech/engine_choice/local_speech_service.h"
#include "tests/speech/support/audio_feeder.h"
#include "tests/speech/support/microphone_audio.h"
#include "tests/speech/support/recordings.h"
#include "tests/speech/support/result_log.h"
#include "tests/support/child_run.h"

namespace velmora::testing {
namespace {

// In this test program the engine ends the process as soon as it is given
// audio (see exiting_engine.cpp): the task reports a recognition error, as a
// failed load does, and the process lives on; dropping the task does not
// wait for its parked worker.
TEST(ExitingEngine, IsReportedAsARecognitionErrorAndTheProcessLivesOn) {
    const auto outcome = testing::runInChild([] {
        LocalSpeechService service{xdgDataDirectoriesFromEnvironment()};
        auto recognizer = service.recognizer({"en_US"});
        auto request = std::make_shared<RecognitionRequest>();
        testing::ResultLog log;
        auto task = recognizer->recognitionTask(request, log.handler());
        testing::feed(*request, testing::asMicrophoneAudio(testing::transcribedRecordings().back()));
        request->endAudio();
        const bool ended = log.waitForEnd(std::chrono::seconds(120));
        task.reset();
        for (const auto& call : log.calls()) {
            std::cout << (call.error ? "error: " + call.error->description : "result") << std::endl;
        }
        if (!ended) std::cout << "no end" << std::endl;
    });
    EXPECT_EQ(outcome.lines, std::vector<std::string>{"error: The speech engine stopped on a fatal error."});
    EXPECT_EQ(outcome.exitStatus, testing::stillRunningStatus);
    EXPECT_EQ(outcome.standardError, "");
}

}  // namespace
}  // namespace velmora::testing
