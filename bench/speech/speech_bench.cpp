// Measures the pocketsphinx speech service on the recordings that come with
// Debian's pocketsphinx packages, next to pocketsphinx's own program.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/speech/engine_program.h"
#include "platform/speech/decoder.h"
#include "platform/speech/model_locator.h"
#include "platform/speech/pocketsphinx_speech_service.h"
#include "platform/speech/xdg_data_directories.h"
#include "tests/speech/support/audio_feeder.h"
#include "tests/speech/support/microphone_audio.h"
#include "tests/speech/support/recordings.h"
#include "tests/speech/support/result_log.h"
#include "tests/speech/support/word_error_rate.h"

namespace velmora::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto timeout = std::chrono::seconds(600);

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double residentMegabytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024.0) / 1024.0;
}

struct Run {
    std::string transcript;
    double sinceStart = 0;   // task created to final result
    double sinceEnd = 0;     // endAudio to final result
};

// One dictation as the tool runs it: partial results on, audio handed over
// at `speed` (0: all at once).
Run dictate(SpeechRecognizer& recognizer, const testing::MicrophoneAudio& audio, double speed) {
    auto request = std::make_shared<RecognitionRequest>();
    request->setShouldReportPartialResults(true);
    testing::ResultLog log;
    const auto start = Clock::now();
    auto task = recognizer.recognitionTask(request, log.handler());
    testing::feed(*request, audio, speed);
    const auto end = Clock::now();
    request->endAudio();
    log.waitForEnd(timeout);
    task.reset();
    const auto calls = log.calls();
    if (calls.empty() || !calls.back().isFinal()) return {"(error)", 0, 0};
    return {calls.back().result->bestTranscription.formattedString, secondsBetween(start, calls.back().at),
            secondsBetween(end, calls.back().at)};
}

// Loads the English model a few times; the fastest load counts.
double modelLoadSeconds(const ModelFiles& files) {
    double fastest = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        auto loaded = Decoder::load(files, DecoderSettings{});
        fastest = std::min(fastest, secondsBetween(start, Clock::now()));
        if (!loaded.decoder) std::printf("model load failed: %s\n", loaded.error.c_str());
    }
    return fastest;
}

// All recordings, one after the other with a second of silence between
// them, several times over, as one dictation at 2.5 times real time. The
// audio ends straight after the last word, as when the user stops talking.
void longDictation(SpeechRecognizer& recognizer, const std::vector<testing::Recording>& recordings, int rounds) {
    constexpr double speed = 2.5;
    // Only the latest call is kept, so the bench's own memory stays flat.
    struct Latest {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<RecognitionResult> result;
        bool failed = false;
        Clock::time_point at;
    };
    auto latest = std::make_shared<Latest>();
    auto request = std::make_shared<RecognitionRequest>();
    request->setShouldReportPartialResults(true);
    auto task = recognizer.recognitionTask(request, [latest](auto result, auto error) {
        {
            std::lock_guard lock(latest->mutex);
            latest->result = std::move(result);
            latest->failed = error.has_value();
            latest->at = Clock::now();
        }
        latest->changed.notify_all();
    });
    const testing::MicrophoneAudio pause{std::vector<float>(48000 * 2, 0.0f), {48000, 2}};
    std::string reference;
    double seconds = 0;
    std::vector<double> residentAfterRound;
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < recordings.size(); ++i) {
            const auto audio = testing::asMicrophoneAudio(recordings[i]);
            testing::feed(*request, audio, speed);
            seconds += audio.seconds();
            reference += recordings[i].reference + " ";
            if (round + 1 < rounds || i + 1 < recordings.size()) {
                testing::feed(*request, pause, speed);
                seconds += pause.seconds();
            }
        }
        residentAfterRound.push_back(residentMegabytes());
    }
    const auto end = Clock::now();
    request->endAudio();
    std::unique_lock lock(latest->mutex);
    latest->changed.wait_for(lock, timeout,
                             [&] { return latest->failed || (latest->result && latest->result->isFinal); });
    const bool finished = !latest->failed && latest->result && latest->result->isFinal;
    const auto transcript = finished ? latest->result->bestTranscription.formattedString : "(error)";
    std::printf("\nlong dictation: %.0f s of audio in %d rounds at %.1fx real time: WER %.3f, end to final %.3f s\n",
                seconds, rounds, speed, testing::wordErrors(reference, transcript).rate(),
                finished ? secondsBetween(end, latest->at) : -1.0);
    lock.unlock();
    task.reset();
    std::printf("resident memory after each round:");
    for (double megabytes : residentAfterRound) std::printf(" %.1f MB", megabytes);
    std::printf("\n");
}

// The peak memory of a process that runs one dictation, as the tool does.
void oneDictation() {
    PocketsphinxSpeechService service;
    auto recognizer = service.recognizer({"en_US"});
    const auto goforward = testing::transcribedRecordings().back();
    dictate(*recognizer, testing::asMicrophoneAudio(goforward), testing::allAtOnce);
    std::printf("%.1f\n", peakMegabytes());
}

double oneDictationPeakMegabytes() {
    double megabytes = -1;
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    if (FILE* child = popen(("'" + self.string() + "' --one-dictation").c_str(), "r")) {
        if (std::fscanf(child, "%lf", &megabytes) != 1) megabytes = -1;
        pclose(child);
    }
    return megabytes;
}

int run() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // rows appear as they are measured, also into a pipe
    const double baseMegabytes = peakMegabytes();
    const auto files = ModelLocator(xdgDataDirectoriesFromEnvironment()).locate("en_US");
    if (!files) {
        std::printf("no en_US model installed\n");
        return 1;
    }
    const double loadSeconds = modelLoadSeconds(*files);
    const double modelMegabytes = peakMegabytes() - baseMegabytes;

    PocketsphinxSpeechService service;
    auto recognizer = service.recognizer({"en_US"});
    const auto recordings = testing::transcribedRecordings();

    std::printf("%-44s %6s %7s %7s %6s %8s %8s\n", "recording (48 kHz stereo in)", "audio", "WER", "WER", "RTF",
                "end to", "program");
    std::printf("%-44s %6s %7s %7s %6s %8s %8s\n", "", "s", "service", "program", "", "final s", "s");
    testing::WordErrors serviceErrors;
    testing::WordErrors programErrors;
    double audioSeconds = 0;
    double decodeSeconds = 0;
    double programSeconds = 0;
    double worstEnd = 0;
    double sumEnd = 0;
    for (const auto& recording : recordings) {
        const auto audio = testing::asMicrophoneAudio(recording);
        const auto batch = dictate(*recognizer, audio, testing::allAtOnce);
        const auto live = dictate(*recognizer, audio, 1.0);
        const auto program = runEngineProgram(recording);

        const auto ours = testing::wordErrors(recording.reference, live.transcript);
        const auto theirs = testing::wordErrors(recording.reference, program.transcript);
        serviceErrors += ours;
        programErrors += theirs;
        const double decode = std::max(0.0, batch.sinceStart - loadSeconds);
        audioSeconds += audio.seconds();
        decodeSeconds += decode;
        programSeconds += program.seconds;
        sumEnd += live.sinceEnd;
        worstEnd = std::max(worstEnd, live.sinceEnd);
        std::printf("%-44s %6.2f %7.3f %7.3f %6.3f %8.3f %8.2f\n", recording.name.c_str(), audio.seconds(),
                    ours.rate(), theirs.rate(), decode / audio.seconds(), live.sinceEnd, program.seconds);
    }
    std::printf("%-44s %6.2f %7.3f %7.3f %6.3f %8.3f %8.2f\n", "all", audioSeconds, serviceErrors.rate(),
                programErrors.rate(), decodeSeconds / audioSeconds, sumEnd / recordings.size(), programSeconds);

    const double peakAfterFiles = peakMegabytes();
    longDictation(*recognizer, recordings, 4);
    std::printf("\nmodel load %.3f s, model memory %.1f MB\n", loadSeconds, modelMegabytes);
    std::printf("end of audio to final result: mean %.3f s, worst %.3f s\n", sumEnd / recordings.size(), worstEnd);
    std::printf("peak memory (maxrss): %.1f MB for a process running one dictation; this bench: %.1f MB after "
                "the recordings, %.1f MB after the long dictation\n",
                oneDictationPeakMegabytes(), peakAfterFiles, peakMegabytes());
    std::printf("RTF: decoding time (all audio at once, minus model load) / audio time; "
                "program s includes its model load\n");
    return 0;
}

}  // namespace
}  // namespace velmora::bench

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--one-dictation") {
        velmora::bench::oneDictation();
        return 0;
    }
    return velmora::bench::run();
}
