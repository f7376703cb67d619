/*
 * Runs one dictation through a recognizer and measures its CPU time and its delay after the audio
 * ends. The audio is first given its pause and level, then fed to a request whose results arrive
 * in a callback, while the caller waits on the log for the end.
 */
#include "bench/speech/bench_dictation.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "tests/speech/support/audio_feeder.h"
#include "tests/speech/support/result_log.h"

namespace velmora::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto timeout = std::chrono::seconds(600);

testing::MicrophoneAudio delivered(const testing::MicrophoneAudio& audio, const Delivery& delivery) {
    const auto pause = static_cast<std::size_t>(delivery.pauseSeconds * audio.format.sampleRate);
    auto out = testing::withSilence(audio, 0, pause);
    for (float& sample : out.samples) sample = std::clamp(sample * static_cast<float>(delivery.level), -1.0f, 1.0f);
    return out;
}

// Counts the CPU time of all the process's threads, so other work running meanwhile is measured
// too.
double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

DictationOutcome dictate(SpeechRecognizer& recognizer, const testing::MicrophoneAudio& audio, const Delivery& delivery,
                         double loadCpuSeconds) {
    const auto input = delivered(audio, delivery);
    auto request = std::make_shared<RecognitionRequest>();
    request->setShouldReportPartialResults(true);
    testing::ResultLog log;
    // At the final result, the process's CPU time since the start is the
    // whole of the task's work.
    const double cpuAtStart = processCpuSeconds();
    auto cpuAtFinal = std::make_shared<std::atomic<double>>(cpuAtStart);
    auto record = log.handler();
    auto task = recognizer.recognitionTask(request, [record, cpuAtFinal](auto result, auto error) {
        // Taken before the result is recorded, so that whoever finds the final result in the log
        // also finds its CPU time.
        if (result && result->isFinal) *cpuAtFinal = processCpuSeconds();
        record(std::move(result), std::move(error));
    });
    testing::feed(*request, input, delivery.speed);
    // Taken after feeding, so audio delivered at live speed does not count towards the delay.
    const auto end = Clock::now();
    request->endAudio();
    log.waitForEnd(timeout);
    task.reset();

    const auto calls = log.calls();
    // An error after a final result also counts as unfinished, since only the last call is looked
    // at.
    if (calls.empty() || !calls.back().isFinal()) return {};
    return {true, calls.back().result->bestTranscription.formattedString,
            std::max(0.0, *cpuAtFinal - cpuAtStart - loadCpuSeconds),
            std::chrono::duration<double>(calls.back().at - end).count()};
}

}  // namespace velmora::bench
