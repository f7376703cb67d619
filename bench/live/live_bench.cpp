// Live dictation through the real binary and a virtual microphone, for each
// engine in turn (pocketsphinx, the English neural one, then the multilingual
// one in French, Spanish and Italian, on Debian's telephone prompts): each
// test recording,
// cut to its speech, dictated five times with "stop" written 0.1 s after the
// last word and five times with a pause until "silence" (the recordings, then
// the paragraphs: speech with pauses between its phrases); then the tool idle
// for a few seconds and a minute of speech; then both engines side by side.
// The records carry no revision flag: a partial that comes once the speech
// has ended counts as a revision of ended speech, which may change any word.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bench/live/trimmed_speech.h"
#include "bench/support/bench_program.h"
#include "bench/support/median.h"
#include "bench/support/process_usage.h"
#include "tests/speech/support/linked_model.h"
#include "tests/speech/support/paragraphs.h"
#include "tests/speech/support/recordings.h"
#include "tests/speech/support/retraction_count.h"
#include "tests/speech/support/word_error_rate.h"
#include "tests/speech/support/written_form.h"
#include "tests/speech/whisper/asterisk_prompts.h"
#include "tests/support/tool_process.h"
#include "tests/support/virtual_microphone.h"

namespace velmora::bench {
namespace {

using namespace std::chrono_literals;
using testing::ToolProcess;
using testing::VirtualMicrophone;
using Clock = std::chrono::steady_clock;

constexpr int runsPerEnding = 5;
// The trimmed recordings keep 50 ms after the last word: "stop" 50 ms after
// the playback ends is 0.1 s after the last word.
constexpr auto afterTheLastWord = 50ms;
// Goes back from the end of playback to the end of speech, where `afterTheLastWord` goes forward
// to "stop"; both depend on the silence that the trimming keeps.
constexpr auto marginAfterTheLastWord = 50ms;
// Marks a figure that was not measured. NaN compares unequal even to itself, so test for it with
// std::isnan.
constexpr double nothing = NAN;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The two fields the measurements need; one that a record lacks is left empty.
struct Record {
    std::string type;
    std::string text;
};

// The false argument makes the parser return a discarded value instead of throwing. A line that is
// no JSON object thus becomes an empty Record, whose type matches none of the comparisons below.
Record parse(const std::string& line) {
    const auto json = nlohmann::json::parse(line, nullptr, false);
    if (!json.is_object()) return {};
    return {json.value("type", ""), json.value("text", "")};
}

// Decides when `dictate` writes "stop". With a pause it is still written, after "silence" or once
// the wait for it is over.
enum class Ending { stopAfterTheLastWord, pauseUntilSilence };

struct Run {
    bool finished = false;
    double ready = nothing;         // start to "ready"
    double firstPartial = nothing;  // the speech's start to the first "partial" (before it: negative)
    double stopToFinal = nothing;
    double speechToSilence = nothing;  // end of speech to "silence"
    std::string final;
    std::string lastPartial;  // the last partial before the final
    std::size_t recordsWithSymbols = 0;  // partials and the final
    double cpuSeconds = 0;
    double wallSeconds = 0;
    double peakMegabytes = 0;
    testing::RetractionCount retractions;
};

// Waits for the exit first, because a child's resource usage is complete only once it has ended.
// `start` is the moment before the launch, so the wall time covers loading and shutdown too.
void measureEnd(ToolProcess& tool, Run& run, Clock::time_point start) {
    tool.wait(10s);
    const rusage& usage = tool.resourceUsage();
    // User and system time are added, whole seconds and microseconds apart: 1 s and 2 s with
    // 600000 and 700000 microseconds make 4.3 s.
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.wallSeconds = secondsBetween(start, Clock::now());
    // Linux gives ru_maxrss in kilobytes.
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// An engine as the tool picks it: by the model folder its environment finds,
// with the speech it is measured on.
struct Engine {
    std::string name;
    std::vector<std::string> environment;  // the virtual microphone's and the model's
    std::vector<TrimmedSpeech> speeches;
    std::vector<std::filesystem::path> longSpeech;  // played back to back for the long dictation
    std::string language;                          // the prompts' language, for scoring; empty: English
};

std::vector<std::filesystem::path> librivoxSpeech() {
    std::vector<std::filesystem::path> files;
    for (int number : {870, 880, 890, 920, 930, 870, 880, 890, 920, 930, 870, 920}) {
        files.push_back(testing::librivoxRecording(number).file);
    }
    return files;
}

// The multilingual engine in each language with prompts: the build's model,
// chosen by the locale.
std::vector<Engine> multilingualEngines(const VirtualMicrophone& microphone, const std::filesystem::path& folder) {
    std::vector<Engine> engines;
    for (const auto& [language, locale] : {std::pair{"fr", "fr_FR"}, {"es", "es_MX"}, {"it", "it_IT"}}) {
        Engine engine{std::string("Whisper Base (multilingual, ") + locale + ")", microphone.environment()};
        engine.environment.push_back(std::string("LC_ALL=") + locale + ".UTF-8");
        engine.environment.push_back("XDG_DATA_DIRS=" + (folder / "none").string());
        engine.environment.push_back("XDG_DATA_HOME=" + (folder / "none").string());
        const auto prompts = testing::asteriskPrompts(language, 6, 12.0);
        engine.speeches = trimmedSpeech(prompts, folder);
        for (const auto& prompt : testing::asteriskPrompts(language, 12, 12.0)) engine.longSpeech.push_back(prompt.file);
        engine.language = language;
        engines.push_back(std::move(engine));
    }
    return engines;
}

// pocketsphinx: an en_US folder of links to Debian's model, which wins over
// the build's English neural model; the neural engine: no model folder but
// the build's.
std::vector<Engine> engines(const VirtualMicrophone& microphone, const std::filesystem::path& folder) {
    const auto pocketsphinxModel = folder / "pocketsphinx/velmora-speech/models/en_US";
    const auto& debian = testing::debianModel;
    std::filesystem::create_directories(pocketsphinxModel);
    std::filesystem::create_directory_symlink(debian / "en-us", pocketsphinxModel / "acoustic");
    std::filesystem::create_symlink(debian / "en-us.lm.bin", pocketsphinxModel / "language.lm.bin");
    std::filesystem::create_symlink(debian / "cmudict-en-us.dict", pocketsphinxModel / "dictionary.dict");
    std::vector<Engine> engines{{"pocketsphinx", microphone.environment()},
                                {"Moonshine Tiny (neural)", microphone.environment()}};
    for (auto& engine : engines) {
        engine.environment.push_back("LC_ALL=en_US.UTF-8");
        engine.environment.push_back("XDG_DATA_DIRS=" + (folder / "none").string());
    }
    engines[0].environment.push_back("XDG_DATA_HOME=" + (folder / "pocketsphinx").string());
    engines[1].environment.push_back("XDG_DATA_HOME=" + (folder / "none").string());
    for (auto& engine : engines) engine.longSpeech = librivoxSpeech();
    for (auto& engine : multilingualEngines(microphone, folder)) engines.push_back(std::move(engine));
    return engines;
}

Run dictate(const VirtualMicrophone& microphone, const Engine& engine, const TrimmedSpeech& speech, Ending ending) {
    Run run;
    const auto start = Clock::now();
    ToolProcess tool({}, engine.environment);
    if (parse(tool.readLine(30s).value_or("")).type != "ready") return run;
    run.ready = secondsBetween(start, Clock::now());

    const auto playStart = Clock::now();
    bool speechEnded = false;
    auto playing = std::async(std::launch::async,
                              [&] { return microphone.playRaw(speech.rawFile.string(), "s16le", 16000, 1); });
    const auto note = [&](const std::optional<std::string>& line) {
        if (!line) return Record{};
        const Record record = parse(*line);
        if (record.type == "partial" && std::isnan(run.firstPartial)) {
            run.firstPartial = secondsBetween(playStart, Clock::now()) - speech.speechStartsAt;
        }
        if (record.type == "partial") {
            run.retractions.add(record.text, speechEnded);
            run.lastPartial = record.text;
        }
        if ((record.type == "partial" || record.type == "final") && testing::holdsNonSpeechSymbol(record.text)) {
            ++run.recordsWithSymbols;
        }
        return record;
    };
    while (playing.wait_for(0s) != std::future_status::ready) note(tool.readLine(10ms));
    const auto playEnd = Clock::now();
    const auto speechEnd = playEnd - marginAfterTheLastWord;
    speechEnded = true;

    if (ending == Ending::stopAfterTheLastWord) {
        while (Clock::now() < playEnd + afterTheLastWord) note(tool.readLine(1ms));
    } else {
        while (Clock::now() < playEnd + 8s) {
            if (note(tool.readLine(10ms)).type == "silence") {
                run.speechToSilence = secondsBetween(speechEnd, Clock::now());
                break;
            }
        }
    }
    const auto stop = Clock::now();
    tool.write("stop\n");
    while (const auto line = tool.readLine(10s)) {
        const Record record = note(line);
        if (record.type == "final") {
            run.stopToFinal = secondsBetween(stop, Clock::now());
            run.final = record.text;
            run.finished = true;
            break;
        }
    }
    measureEnd(tool, run, start);
    return run;
}

// The value `pick` prefers of each pair, over all runs.
template <typename Pick>
double extreme(const std::vector<double>& values, Pick pick) {
    double kept = nothing;
    for (double value : values) {
        if (std::isnan(value)) return nothing;  // one run without it
        kept = std::isnan(kept) ? value : pick(kept, value);
    }
    return kept;
}

double worst(const std::vector<double>& values) {
    return extreme(values, [](double a, double b) { return std::max(a, b); });
}

// A "silence" too soon is as wrong as one too late.
double earliest(const std::vector<double>& values) {
    return extreme(values, [](double a, double b) { return std::min(a, b); });
}

// Spread of a recording's runs with one ending: the fewest and the most word
// errors, and how many words the two most different finals differ by.
struct Spread {
    std::size_t fewest = SIZE_MAX;
    std::size_t most = 0;
    std::size_t apart = 0;
    testing::WordErrors total;
};

Spread spreadOf(const TrimmedSpeech& speech, const std::vector<Run>& runs, const std::string& language) {
    const auto scored = [&](const std::string& text) {
        return language.empty() ? text : testing::scoredText(text, language);
    };
    Spread spread;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto errors =
            testing::wordErrors(scored(speech.reference), scored(runs[i].finished ? runs[i].final : "(none)"));
        spread.total += errors;
        spread.fewest = std::min(spread.fewest, errors.errors);
        spread.most = std::max(spread.most, errors.errors);
        for (std::size_t j = 0; j < i; ++j) {
            spread.apart = std::max(spread.apart, testing::wordErrors(runs[i].final, runs[j].final).errors);
        }
    }
    return spread;
}

struct Totals {
    testing::WordErrors stopped, paused;
    std::size_t widestSpread = 0, farthestApart = 0;
    std::vector<double> ready, firstPartial, stopToFinal, speechToSilence;
    std::size_t finals = 0, writtenFinals = 0;  // punctuated and capitalised
    std::size_t finalsWorse = 0;                  // more word errors than their last partial
    std::size_t recordsWithSymbols = 0;
    std::vector<std::string> worseFinals;  // each with its last partial, for the notes after the table
    testing::RetractionCount retractions;
    double cpuSeconds = 0, wallSeconds = 0, peakMegabytes = 0;
    double speechCpuShare = nothing, idleCpuShare = nothing;  // of the long dictation
};

void measure(const VirtualMicrophone& microphone, const Engine& engine, const TrimmedSpeech& speech, Totals& totals) {
    std::vector<Run> stopped, paused;
    for (int i = 0; i < runsPerEnding; ++i) {
        stopped.push_back(dictate(microphone, engine, speech, Ending::stopAfterTheLastWord));
        paused.push_back(dictate(microphone, engine, speech, Ending::pauseUntilSilence));
    }
    std::vector<double> stopToFinal, firstPartial, speechToSilence;
    double cpu = 0, wall = 0, peak = 0;
    testing::RetractionCount retractions;
    for (const auto* runs : {&stopped, &paused}) {
        for (const Run& run : *runs) {
            retractions += run.retractions;
            firstPartial.push_back(run.firstPartial);
            totals.ready.push_back(run.ready);
            cpu += run.cpuSeconds;
            wall += run.wallSeconds;
            peak = std::max(peak, run.peakMegabytes);
            ++totals.finals;
            if (run.finished && testing::isPunctuatedAndCapitalised(run.final)) ++totals.writtenFinals;
            if (run.finished && !run.lastPartial.empty() &&
                testing::wordErrors(speech.reference, run.final).errors >
                    testing::wordErrors(speech.reference, run.lastPartial).errors) {
                ++totals.finalsWorse;
                totals.worseFinals.push_back(speech.name + ": last partial \"" + run.lastPartial + "\", final \"" +
                                             run.final + "\"");
            }
            totals.recordsWithSymbols += run.recordsWithSymbols;
        }
    }
    for (const Run& run : stopped) stopToFinal.push_back(run.stopToFinal);
    for (const Run& run : paused) speechToSilence.push_back(run.speechToSilence);
    const Spread afterStop = spreadOf(speech, stopped, engine.language);
    const Spread afterPause = spreadOf(speech, paused, engine.language);

    std::printf("| %-14s | %4.1f | %zu | %zu–%zu (%zu) | %zu–%zu (%zu) | %.2f / %.2f | %.2f | %.2f / %.2f / %.2f | "
                "%.2f | %.0f | %zu of %zu |\n",
                speech.name.substr(0, 14).c_str(), speech.seconds, afterStop.total.referenceWords / runsPerEnding,
                afterStop.fewest, afterStop.most, afterStop.apart, afterPause.fewest, afterPause.most, afterPause.apart,
                median(stopToFinal), worst(stopToFinal), median(firstPartial), earliest(speechToSilence),
                median(speechToSilence), worst(speechToSilence), cpu / wall, peak, retractions.retractions(),
                retractions.partials());

    totals.stopped += afterStop.total;
    totals.paused += afterPause.total;
    totals.widestSpread = std::max({totals.widestSpread, afterStop.most - afterStop.fewest,
                                    afterPause.most - afterPause.fewest});
    totals.farthestApart = std::max({totals.farthestApart, afterStop.apart, afterPause.apart});
    totals.firstPartial.insert(totals.firstPartial.end(), firstPartial.begin(), firstPartial.end());
    totals.stopToFinal.insert(totals.stopToFinal.end(), stopToFinal.begin(), stopToFinal.end());
    totals.speechToSilence.insert(totals.speechToSilence.end(), speechToSilence.begin(), speechToSilence.end());
    totals.retractions += retractions;
    totals.cpuSeconds += cpu;
    totals.wallSeconds += wall;
    totals.peakMegabytes = std::max(totals.peakMegabytes, peak);
}

// The tool left idle for a few seconds once its model has loaded (it loads
// after "ready", in 2 s even on a busy machine), the virtual microphone
// silent; then about a minute of the engine's long speech (English: the
// librivox recordings back to back, twice, and two more; the other
// languages: twelve prompts), then a pause of 0.5 s and "stop".
void idleAndLongDictation(const VirtualMicrophone& microphone, const Engine& engine, Totals& totals) {
    constexpr auto settle = 5s;
    constexpr auto idle = 5s;
    const auto start = Clock::now();
    ToolProcess tool({}, engine.environment);
    if (parse(tool.readLine(30s).value_or("")).type != "ready") return;
    const auto drainFor = [&](auto duration) {
        const auto until = Clock::now() + duration;
        while (Clock::now() < until) tool.readLine(100ms);
    };
    drainFor(settle);
    const double idleCpuStart = cpuSecondsOf(tool.pid());
    const auto idleStart = Clock::now();
    drainFor(idle);
    totals.idleCpuShare = (cpuSecondsOf(tool.pid()) - idleCpuStart) / secondsBetween(idleStart, Clock::now());

    const double speechCpuStart = cpuSecondsOf(tool.pid());
    const auto speechStart = Clock::now();
    auto playing = std::async(std::launch::async, [&] {
        for (const auto& file : engine.longSpeech) microphone.play(file);
    });
    while (playing.wait_for(0s) != std::future_status::ready) tool.readLine(100ms);
    const double speechSeconds = secondsBetween(speechStart, Clock::now());
    totals.speechCpuShare = (cpuSecondsOf(tool.pid()) - speechCpuStart) / speechSeconds;
    std::this_thread::sleep_for(500ms);
    while (tool.readLine(1ms)) {}
    const auto stop = Clock::now();
    tool.write("stop\n");
    double stopToFinal = nothing;
    while (const auto line = tool.readLine(10s)) {
        if (parse(*line).type == "final") {
            stopToFinal = secondsBetween(stop, Clock::now());
            break;
        }
    }
    Run run;
    measureEnd(tool, run, start);
    totals.peakMegabytes = std::max(totals.peakMegabytes, run.peakMegabytes);
    std::printf("idle for %.0f s from %.0f s after \"ready\": CPU share %.3f of one core\n",
                std::chrono::duration<double>(idle).count(), std::chrono::duration<double>(settle).count(),
                totals.idleCpuShare);
    std::printf("long dictation: %.1f s of speech, CPU share %.2f of one core during it; \"stop\" 0.5 s after it "
                "to \"final\" %.3f s; CPU %.1f s start to exit; peak memory %.0f MB\n",
                speechSeconds, totals.speechCpuShare, stopToFinal, run.cpuSeconds, run.peakMegabytes);
}

void printEngine(const VirtualMicrophone& microphone, const Engine& engine, Totals& totals) {
    std::printf("\n%s\n\n", engine.name.c_str());
    std::printf("| recording | s | words | errors after stop (apart) | after pause (apart) | stop to final s, "
                "median / worst | first partial s | speech end to silence s, earliest / median / latest | CPU share | "
                "peak MB | "
                "partials retracting |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& speech : engine.speeches) measure(microphone, engine, speech, totals);
    for (const auto& worse : totals.worseFinals) std::printf("\nworse than its last partial: %s\n", worse.c_str());

    std::printf("\nWER %.3f after \"stop\" 0.1 s after the last word, %.3f after a pause; widest spread of errors "
                "between runs %zu, two finals at most %zu words apart; %zu of %zu finals punctuated and capitalised, %zu "
                "with more word errors than their last partial; %zu records with a non-speech symbol\n",
                totals.stopped.rate(), totals.paused.rate(), totals.widestSpread, totals.farthestApart,
                totals.writtenFinals, totals.finals, totals.finalsWorse, totals.recordsWithSymbols);
    std::printf("start to \"ready\" %.3f s; \"stop\" to \"final\" median %.3f s, worst %.3f s; first \"partial\" "
                "%.2f s after the speech begins; \"silence\" %.2f s after the speech ends (earliest %.2f s, latest "
                "%.2f s)\n",
                median(totals.ready), median(totals.stopToFinal), worst(totals.stopToFinal),
                median(totals.firstPartial), median(totals.speechToSilence), earliest(totals.speechToSilence),
                worst(totals.speechToSilence));
    std::printf("%zu of %zu partials retract a word shown before: %.1f per 100 partials\n",
                totals.retractions.retractions(), totals.retractions.partials(), totals.retractions.per100Partials());
    std::printf("CPU share over all runs, start to exit: %.2f of one core; peak memory %.0f MB\n",
                totals.cpuSeconds / totals.wallSeconds, totals.peakMegabytes);
    idleAndLongDictation(microphone, engine, totals);
}

// One row per engine: the figures of its table and of its idle time and
// long dictation.
void printSideBySide(const std::vector<Engine>& engines, const std::vector<Totals>& totals) {
    std::printf("\n| engine | WER after stop | after pause | finals punctuated and capitalised | finals worse than "
                "their last partial | records with symbols | stop to final s, median / worst | "
                "first partial s | speech end to silence s, earliest / median / latest | CPU share in speech | idle | "
                "peak MB | retractions per 100 partials |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (std::size_t i = 0; i < engines.size(); ++i) {
        const Totals& t = totals[i];
        std::printf("| %s | %.3f | %.3f | %zu of %zu | %zu | %zu | %.3f / %.3f | %.2f | %.2f / %.2f / %.2f | %.2f | "
                    "%.3f | %.0f | %.1f |\n",
                    engines[i].name.c_str(), t.stopped.rate(), t.paused.rate(), t.writtenFinals, t.finals,
                    t.finalsWorse, t.recordsWithSymbols,
                    median(t.stopToFinal), worst(t.stopToFinal), median(t.firstPartial),
                    earliest(t.speechToSilence), median(t.speechToSilence), worst(t.speechToSilence),
                    t.speechCpuShare, t.idleCpuShare, t.peakMegabytes, t.retractions.per100Partials());
    }
}

// `chosen`: texts that name the engines to run ("neural"); all when none.
int run(const std::vector<std::string>& chosen) {
    VirtualMicrophone microphone;
    if (!microphoneStarted(microphone)) return 1;
    char pattern[] = "/tmp/velmora-live-bench-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    // The recordings, then the paragraphs: speech with the pauses of someone
    // thinking, and the 44 s passage.
    auto recordings = testing::transcribedRecordings();
    for (const auto& paragraph : testing::paragraphs()) {
        if (!paragraph.samples.empty()) recordings.push_back(testing::savedAsRecording(paragraph, folder));
    }
    const auto speeches = trimmedSpeech(recordings, folder);
    auto tools = engines(microphone, folder);
    for (auto& engine : tools) {
        if (engine.speeches.empty()) engine.speeches = speeches;
    }
    // English in a room where others talk: the recordings with babble made
    // of the other recordings, which talk for 1 s before the speaker does.
    const auto alone = trimmedSpeech(testing::transcribedRecordings(), folder);
    for (const char* condition : {"babble 10 dB", "babble 5 dB"}) {
        auto engine = tools.at(1);
        engine.name += std::string(", ") + condition;
        engine.speeches =
            inCondition(alone, testing::recordingCondition(condition), testing::transcribedRecordings(), 1.0, folder);
        tools.push_back(std::move(engine));
    }
    std::erase_if(tools, [&](const Engine& engine) {
        return !chosen.empty() && std::none_of(chosen.begin(), chosen.end(), [&](const std::string& text) {
            return engine.name.find(text) != std::string::npos;
        });
    });
    std::vector<Totals> totals(tools.size());
    for (std::size_t i = 0; i < tools.size(); ++i) printEngine(microphone, tools[i], totals[i]);
    std::filesystem::remove_all(folder);
    printSideBySide(tools, totals);
    return 0;
}

}  // namespace
}  // namespace velmora::bench

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return velmora::bench::run({argv + 1, argv + argc});
}
