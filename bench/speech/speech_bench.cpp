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

#include "bench/speech/bench_dictation.h"
#include "bench/speech/decoder_table.h"
#include "bench/speech/engine_program.h"
#include "platform/speech/decoder.h"
#include "platform/model_locator.h"
#include "platform/local_speech_service.h"
#include "platform/xdg_data_directories.h"
#include "tests/platform/speech/support/audio_feeder.h"
#include "tests/platform/speech/support/microphone_audio.h"
#include "tests/platform/speech/support/recordings.h"
#include "tests/platform/speech/support/word_error_rate.h"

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

struct ModelLoad {
    double seconds = 1e9;
    double cpuSeconds = 1e9;
};

// Loads the English model a few times; the fastest load counts.
ModelLoad modelLoad(const ModelFiles& files) {
    ModelLoad fastest;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        const double cpuStart = threadCpuSeconds();
        auto loaded = Decoder::load(files, DecoderSettings{});
        fastest.cpuSeconds = std::min(fastest.cpuSeconds, threadCpuSeconds() - cpuStart);
        fastest.seconds = std::min(fastest.seconds, secondsBetween(start, Clock::now()));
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

// The peak memory of a process that runs one dictation, as the tool does:
// the longest recording, then a pause, so both passes run.
void oneDictation() {
    LocalSpeechService service{xdgDataDirectoriesFromEnvironment()};
    auto recognizer = service.recognizer({"en_US"});
    const auto longest = testing::transcribedRecordings().front();
    dictate(*recognizer, testing::asMicrophoneAudio(longest), {testing::allAtOnce, 1, 1.0}, 0);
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

// The recordings in real time, as a microphone delivers them: the audio
// ending straight after the last word, and after a pause of 1 s.
void liveDelivery(SpeechRecognizer& recognizer, const std::vector<testing::Recording>& recordings, double loadCpu) {
    for (const double pause : {0.0, 1.0}) {
        testing::WordErrors errors;
        std::vector<double> endToFinal;
        for (const auto& recording : recordings) {
            const auto outcome = dictate(recognizer, testing::asMicrophoneAudio(recording), {1.0, 1, pause}, loadCpu);
            errors += testing::wordErrors(recording.reference, outcome.finished ? outcome.transcript : "(error)");
            endToFinal.push_back(outcome.endToFinalSeconds);
        }
        std::sort(endToFinal.begin(), endToFinal.end());
        std::printf("real time, %s: WER %.3f, end of audio to final: median %.3f s, worst %.3f s\n",
                    pause > 0 ? "a pause of 1 s before the end" : "audio ends after the last word", errors.rate(),
                    endToFinal[endToFinal.size() / 2], endToFinal.back());
    }
}

int run() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // rows appear as they are measured, also into a pipe
    const double baseMegabytes = peakMegabytes();
    const auto model = ModelLocator(xdgDataDirectoriesFromEnvironment()).locate("en_US");
    const auto* files = model ? std::get_if<ModelFiles>(&*model) : nullptr;
    if (!files) {
        std::printf("no en_US model installed\n");
        return 1;
    }
    const auto load = modelLoad(*files);
    const double modelMegabytes = peakMegabytes() - baseMegabytes;
    std::printf("model load %.3f s (%.3f s CPU), model memory %.1f MB\n\n", load.seconds, load.cpuSeconds,
                modelMegabytes);

    printDecoderTable(*files, decoderVariants(), load.cpuSeconds);
    std::printf("(all audio at once, 48 kHz stereo in; each recording a dictation of its own, with 1 s of silence "
                "after it unless said; CPU: the task's thread, model load excluded)\n\n");

    const auto recordings = testing::transcribedRecordings();
    testing::WordErrors programErrors;
    for (const auto& recording : recordings) {
        programErrors += testing::wordErrors(recording.reference, engineProgramTranscript(recording));
    }
    std::printf("pocketsphinx_continuous -infile, the 16 kHz files: WER %.3f\n", programErrors.rate());

    LocalSpeechService service{xdgDataDirectoriesFromEnvironment()};
    auto recognizer = service.recognizer({"en_US"});
    liveDelivery(*recognizer, recordings, load.cpuSeconds);
    const double peakAfterFiles = peakMegabytes();
    longDictation(*recognizer, recordings, 4);
    std::printf("peak memory (maxrss): %.1f MB for a process running one dictation; this bench: %.1f MB after "
                "the recordings, %.1f MB after the long dictation\n",
                oneDictationPeakMegabytes(), peakAfterFiles, peakMegabytes());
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
