// Measures both speech engines, pocketsphinx and the neural one, side by side
// on the recordings that come with Debian's pocketsphinx packages, sweeps each
// engine's settings, and runs pocketsphinx's own program on the same files.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "bench/speech/bench_dictation.h"
#include "bench/speech/condition_table.h"
#include "bench/speech/context_table.h"
#include "bench/speech/detector_table.h"
#include "bench/speech/language_table.h"
#include "bench/speech/engine_program.h"
#include "bench/speech/engine_variants.h"
#include "bench/speech/variant_table.h"
#include "platform/system/xdg_data_directories.h"
#include "speech/engine_choice/model_locator.h"
#include "speech/engine_kit/library_messages.h"
#include "speech/engine_kit/setting_fields.h"
#include "speech/pocketsphinx/decoder_settings.h"
#include "speech/streaming/neural_settings.h"
#include "tests/speech/support/audio_feeder.h"
#include "tests/speech/support/microphone_audio.h"
#include "tests/speech/support/neural_decoding.h"
#include "tests/speech/support/recordings.h"
#include "tests/speech/support/word_error_rate.h"
#include "tests/speech/whisper/whisper_decoding.h"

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
// the longest recording, then a pause, so an utterance ends and the
// engine's work at the end of an utterance runs.
void oneDictation(const Variant& engine) {
    const auto recognizer = engine.recognizer();
    const auto longest = testing::transcribedRecordings().front();
    dictate(*recognizer, testing::asMicrophoneAudio(longest), {testing::allAtOnce, 1, 1.0}, 0);
    std::printf("%.1f\n", peakMegabytes());
}

double oneDictationPeakMegabytes(std::size_t engine) {
    double megabytes = -1;
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    const auto command = "'" + self.string() + "' --one-dictation " + std::to_string(engine);
    if (FILE* child = popen(command.c_str(), "r")) {
        if (std::fscanf(child, "%lf", &megabytes) != 1) megabytes = -1;
        pclose(child);
    }
    return megabytes;
}

// The models of both engines: pocketsphinx's for en_US (Debian's unless the
// XDG data directories hold one), and the English neural model the build
// lays out in <build>/share, this program being
// <build>/bench/speech/velmora_speech_bench.
struct EngineModels {
    PocketsphinxModelFiles pocketsphinx;
    NeuralModelFiles neural;

    std::vector<Variant> engines() const { return {pocketsphinxEngine(pocketsphinx), neuralEngine(neural)}; }
};

std::optional<EngineModels> engineModels() {
    const auto pocketsphinx = ModelLocator(xdgDataDirectoriesFromEnvironment()).locate("en_US");
    const auto* pocketsphinxFiles = pocketsphinx ? std::get_if<PocketsphinxModelFiles>(&*pocketsphinx) : nullptr;
    const auto build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path();
    const auto neural = ModelLocator({build / "share"}).locate("en");
    const auto* neuralFiles = neural ? std::get_if<NeuralModelFiles>(&*neural) : nullptr;
    if (!pocketsphinxFiles) std::printf("no pocketsphinx model for en_US installed\n");
    if (!neuralFiles) std::printf("no neural English model in %s/share: build first\n", build.c_str());
    if (!pocketsphinxFiles || !neuralFiles) return std::nullopt;
    return EngineModels{*pocketsphinxFiles, *neuralFiles};
}

const std::vector<Column> engineColumns = {
    {.title = "recordings ×1"},
    {.title = "×0.1", .level = 0.1},
    {.title = "×4", .level = 4},
    {.title = "prompts ×1", .prompts = true},
    {.title = "real time, ends after the last word", .pauseSeconds = 0, .speed = 1, .measuresCpu = true},
    {.title = "real time, 1 s pause at the end", .speed = 1},
};

const std::vector<Column> neuralColumns = {
    {.title = "recordings ×1"},
    {.title = "×0.1", .level = 0.1, .everyVariant = false},
    {.title = "×4", .level = 4, .everyVariant = false},
    {.title = "real time, ends after the last word", .pauseSeconds = 0, .speed = 1, .measuresCpu = true},
};

// The settings a part runs with, as one line.
template <typename Settings>
void printSettings(const char* of, const Settings& settings) {
    std::printf("settings of %s: %s\n", of, settingsText(settings).c_str());
}

// Both engines' defaults, which the variants of a sweep change.
void printDefaultSettings() {
    printSettings("pocketsphinx", DecoderSettings{});
    printSettings("the neural engine", NeuralSettings{});
    std::printf("\n");
}

// The parts of the bench, each of which can be run alone: a full run takes
// long on a busy machine.
const std::vector<std::string> parts = {"engines", "decoder", "neural", "context", "detector", "languages", "rest"};

int run(std::vector<std::string> chosen) {
    // --only=TEXT: of the decoder part's variants, those whose name holds
    // TEXT; --rows=TEXT|...: of its rows (and the context and detector
    // parts'), those whose title holds one TEXT; --set=FIELD=VALUE: the
    // context part decodes with any field of NeuralSettings changed;
    // --engine=whisper: the context part decodes with the multilingual model
    // in English, --engine=reviser: with both, the multilingual model
    // decoding ended speech; --whisper-set=FIELD=VALUE: the multilingual
    // model decodes with a field of WhisperSettings changed;
    // --model=FOLDER: with the model there instead
    // (the Moonshine model, or with an engine named the multilingual one);
    // --texts: the context part prints each text it scores.
    std::string only;
    bool showTexts = false;
    std::vector<std::string> rowsHolding;
    NeuralSettings contextSettings;
    MultilingualSettings whisperSettings;
    whisperSettings.neural.transcriber.partialCadenceSeconds = 1.0;
    std::vector<std::string> whisperAssignments;
    std::optional<std::filesystem::path> contextModel;
    std::string contextEngine = "moonshine";
    std::vector<std::string> setFaults;
    std::erase_if(chosen, [&](const std::string& argument) {
        if (argument.starts_with("--only=")) {
            only = argument.substr(7);
        } else if (argument == "--texts") {
            showTexts = true;
        } else if (argument.starts_with("--engine=")) {
            contextEngine = argument.substr(9);
        } else if (argument.starts_with("--model=")) {
            contextModel = argument.substr(8);
        } else if (argument.starts_with("--whisper-set=")) {
            whisperAssignments.push_back(argument.substr(14));
        } else if (argument.starts_with("--set=")) {
            if (const auto fault = setSetting(contextSettings, argument.substr(6))) setFaults.push_back(*fault);
        } else if (argument.starts_with("--rows=")) {
            std::istringstream texts(argument.substr(7));
            for (std::string text; std::getline(texts, text, '|');) rowsHolding.push_back(text);
        } else {
            return false;
        }
        return true;
    });
    // As a reviser, the multilingual model decodes as English dictation has it.
    if (contextEngine == "reviser") {
        whisperSettings.whisper = revisionDecoding();
        whisperSettings.neural.runtime = revisionRuntime();
    }
    for (const auto& assignment : whisperAssignments) {
        if (const auto fault = setSetting(whisperSettings.whisper, assignment)) setFaults.push_back(*fault);
    }
    if (const auto fault = contextSettings.validate()) setFaults.push_back(*fault);
    if (const auto fault = whisperSettings.validate()) setFaults.push_back(*fault);
    if (contextEngine != "moonshine" && contextEngine != "whisper" && contextEngine != "reviser") {
        setFaults.push_back("the engines are moonshine, whisper and reviser, not " + contextEngine);
    }
    if (!setFaults.empty()) {
        for (const auto& fault : setFaults) std::printf("--set: %s\n", fault.c_str());
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // rows appear as they are measured, also into a pipe
    const auto runs = [&](const std::string& part) {
        return chosen.empty() || std::find(chosen.begin(), chosen.end(), part) != chosen.end();
    };
    for (const auto& part : chosen) {
        if (std::find(parts.begin(), parts.end(), part) == parts.end()) {
            std::printf("unknown part %s: the parts are engines, decoder, neural, context, detector, languages "
                        "and rest\n",
                        part.c_str());
            return 1;
        }
    }
    const auto models = engineModels();
    if (!models) return 1;
    const auto engines = models->engines();

    if (runs("engines")) {
        std::printf("Both engines with their default settings:\n\n");
        printDefaultSettings();
        printVariantTable(engines, engineColumns);
    }
    if (runs("decoder")) {
        std::printf("\npocketsphinx, variants of DecoderSettings, and the neural engine, in each condition:\n\n");
        printDefaultSettings();
        auto variants = conditionVariants(models->pocketsphinx, models->neural);
        if (!only.empty()) {
            std::erase_if(variants, [&](const Variant& v) { return v.name.find(only) == std::string::npos; });
        }
        auto rows = conditionRows();
        if (!rowsHolding.empty()) {
            std::erase_if(rows, [&](const ConditionRow& row) {
                return std::none_of(rowsHolding.begin(), rowsHolding.end(),
                                    [&](const std::string& text) { return row.title.find(text) != std::string::npos; });
            });
        }
        printConditionTable(variants, rows);
    }
    if (runs("neural")) {
        std::printf("\nThe neural engine, variants of NeuralSettings:\n\n");
        printSettings("the neural engine", NeuralSettings{});
        std::printf("\n");
        printVariantTable(neuralVariants(models->neural), neuralColumns);
    }
    if (runs("context")) {
        std::printf("\nThe %s engine's streamed final beside one decode of the whole audio, word error rates:\n\n",
                    contextEngine.c_str());
        const bool moonshineModelNamed = contextModel && contextEngine == "moonshine";
        testing::NeuralDecoding moonshine(moonshineModelNamed ? neuralModelIn(*contextModel) : models->neural,
                                          contextSettings);
        std::optional<testing::WhisperDecoding> whisper;
        if (contextEngine != "moonshine") {
            whisper.emplace("en", whisperSettings, contextModel.value_or(VELMORA_MULTILINGUAL_MODEL));
        }
        testing::StreamedDecoding& decoding =
            contextEngine == "whisper" ? static_cast<testing::StreamedDecoding&>(*whisper) : moonshine;
        if (contextEngine == "reviser" && whisper->loaded()) moonshine.reviseEndedSpeechWith(&whisper->decoder());
        if (!decoding.loaded() || (whisper && !whisper->loaded())) {
            std::printf("the model could not be loaded\n");
        } else {
            if (contextEngine != "moonshine") printSettings("the multilingual engine", whisperSettings);
            if (contextEngine != "whisper") printSettings("the neural engine", contextSettings);
            std::printf("\n");
            printContextTable(decoding, contextSettings.runtime.threads,
                              contextSettings.transcriber.loudRoomSeparationDecibels, rowsHolding, showTexts);
        }
    }
    if (runs("detector")) {
        std::printf("\nThe voice detector: the share of the speaker's frames it hears, and of the frames where the "
                    "speaker is silent, at each speech threshold:\n\n");
        printDetectorTable(models->neural, rowsHolding);
    }
    if (runs("languages")) {
        std::printf("\nThe multilingual engine on Debian's telephone prompts, 0.5 s of silence around each:\n\n");
        printLanguageTable();
    }
    std::printf("\n(each recording a dictation of its own, 48 kHz stereo in, all at once unless in real time, with "
                "1 s of silence after it unless said; a real-time cell: WER · end of audio to final s, median / "
                "worst; model load: an empty dictation, start to final; punctuated finals: of the first column; "
                "CPU: the process's, model load excluded)\n\n");
    if (!runs("rest")) return 0;

    printDefaultSettings();

    const auto recordings = testing::transcribedRecordings();
    testing::WordErrors programErrors;
    for (const auto& recording : recordings) {
        programErrors += testing::wordErrors(recording.reference, engineProgramTranscript(recording));
    }
    std::printf("pocketsphinx_continuous -infile, the 16 kHz files: WER %.3f\n", programErrors.rate());

    for (std::size_t i = 0; i < engines.size(); ++i) {
        std::printf("\n%s\n", engines[i].name.c_str());
        longDictation(*engines[i].recognizer(), recordings, 4);
        std::printf("peak memory (maxrss) of a process running one dictation: %.1f MB\n",
                    oneDictationPeakMegabytes(i));
    }
    return 0;
}

}  // namespace
}  // namespace velmora::bench

int main(int argc, char** argv) {
    // As the tool does at start-up, before any engine loads.
    velmora::silenceLibraryMessages();
    if (argc > 2 && std::string(argv[1]) == "--one-dictation") {
        const auto models = velmora::bench::engineModels();
        if (!models) return 1;
        velmora::bench::oneDictation(models->engines().at(std::stoul(argv[2])));
        return 0;
    }
    return velmora::bench::run({argv + 1, argv + argc});
}
