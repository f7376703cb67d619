// Live dictation through the real binary and a virtual microphone: each test
// recording, cut to its speech, dictated five times with "stop" written 0.1 s
// after the last word and five times with a pause until "silence"; then the
// cost of a minute of speech.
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
#include "tests/platform/speech/support/recordings.h"
#include "tests/platform/speech/support/word_error_rate.h"
#include "tests/support/tool_process.h"
#include "tests/support/virtual_microphone.h"

using namespace std::chrono_literals;
using velmora::bench::TrimmedSpeech;
using velmora::testing::ToolProcess;
using velmora::testing::VirtualMicrophone;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int runsPerEnding = 5;
// The trimmed recordings keep 50 ms after the last word: "stop" 50 ms after
// the playback ends is 0.1 s after the last word.
constexpr auto afterTheLastWord = 50ms;
constexpr auto marginAfterTheLastWord = 50ms;
constexpr double nothing = NAN;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

struct Record {
    std::string type;
    std::string text;
};

Record parse(const std::string& line) {
    const auto json = nlohmann::json::parse(line, nullptr, false);
    if (!json.is_object()) return {};
    return {json.value("type", ""), json.value("text", "")};
}

enum class Ending { stopAfterTheLastWord, pauseUntilSilence };

struct Run {
    bool finished = false;
    double ready = nothing;         // start to "ready"
    double firstPartial = nothing;  // playback start to the first "partial"
    double stopToFinal = nothing;
    double speechToSilence = nothing;  // end of speech to "silence"
    std::string final;
    double cpuSeconds = 0;
    double wallSeconds = 0;
    double peakMegabytes = 0;
};

void measureEnd(ToolProcess& tool, Run& run, Clock::time_point start) {
    tool.wait(10s);
    const rusage& usage = tool.resourceUsage();
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.wallSeconds = secondsBetween(start, Clock::now());
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

Run dictate(const VirtualMicrophone& microphone, const TrimmedSpeech& speech, Ending ending) {
    Run run;
    const auto start = Clock::now();
    ToolProcess tool({}, microphone.environment());
    if (parse(tool.readLine(30s).value_or("")).type != "ready") return run;
    run.ready = secondsBetween(start, Clock::now());

    const auto playStart = Clock::now();
    auto playing = std::async(std::launch::async,
                              [&] { return microphone.playRaw(speech.rawFile.string(), "s16le", 16000, 1); });
    const auto note = [&](const std::optional<std::string>& line) {
        if (!line) return Record{};
        const Record record = parse(*line);
        if (record.type == "partial" && std::isnan(run.firstPartial)) {
            run.firstPartial = secondsBetween(playStart, Clock::now());
        }
        return record;
    };
    while (playing.wait_for(0s) != std::future_status::ready) note(tool.readLine(10ms));
    const auto playEnd = Clock::now();
    const auto speechEnd = playEnd - marginAfterTheLastWord;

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

double median(std::vector<double> values) {
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }), values.end());
    if (values.empty()) return nothing;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double worst(const std::vector<double>& values) {
    double most = nothing;
    for (double value : values) {
        if (std::isnan(value)) return nothing;  // one run without it
        most = std::isnan(most) ? value : std::max(most, value);
    }
    return most;
}

// Spread of a recording's runs with one ending: the fewest and the most word
// errors, and how many words the two most different finals differ by.
struct Spread {
    std::size_t fewest = SIZE_MAX;
    std::size_t most = 0;
    std::size_t apart = 0;
    velmora::testing::WordErrors total;
};

Spread spreadOf(const TrimmedSpeech& speech, const std::vector<Run>& runs) {
    Spread spread;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto errors = velmora::testing::wordErrors(speech.reference, runs[i].finished ? runs[i].final : "(none)");
        spread.total += errors;
        spread.fewest = std::min(spread.fewest, errors.errors);
        spread.most = std::max(spread.most, errors.errors);
        for (std::size_t j = 0; j < i; ++j) {
            spread.apart = std::max(spread.apart, velmora::testing::wordErrors(runs[i].final, runs[j].final).errors);
        }
    }
    return spread;
}

struct Totals {
    velmora::testing::WordErrors stopped, paused;
    std::size_t widestSpread = 0, farthestApart = 0;
    std::vector<double> ready, firstPartial, stopToFinal, speechToSilence;
    double cpuSeconds = 0, wallSeconds = 0, peakMegabytes = 0;
};

void measure(const VirtualMicrophone& microphone, const TrimmedSpeech& speech, Totals& totals) {
    std::vector<Run> stopped, paused;
    for (int i = 0; i < runsPerEnding; ++i) {
        stopped.push_back(dictate(microphone, speech, Ending::stopAfterTheLastWord));
        paused.push_back(dictate(microphone, speech, Ending::pauseUntilSilence));
    }
    std::vector<double> stopToFinal, firstPartial, speechToSilence;
    double cpu = 0, wall = 0, peak = 0;
    for (const auto* runs : {&stopped, &paused}) {
        for (const Run& run : *runs) {
            firstPartial.push_back(run.firstPartial);
            totals.ready.push_back(run.ready);
            cpu += run.cpuSeconds;
            wall += run.wallSeconds;
            peak = std::max(peak, run.peakMegabytes);
        }
    }
    for (const Run& run : stopped) stopToFinal.push_back(run.stopToFinal);
    for (const Run& run : paused) speechToSilence.push_back(run.speechToSilence);
    const Spread afterStop = spreadOf(speech, stopped);
    const Spread afterPause = spreadOf(speech, paused);

    std::printf("| %-14s | %4.1f | %zu | %zu–%zu (%zu) | %zu–%zu (%zu) | %.2f / %.2f | %.2f | %.2f / %.2f | %.2f | %.0f |\n",
                speech.name.substr(0, 14).c_str(), speech.seconds, afterStop.total.referenceWords / runsPerEnding,
                afterStop.fewest, afterStop.most, afterStop.apart, afterPause.fewest, afterPause.most, afterPause.apart,
                median(stopToFinal), worst(stopToFinal), median(firstPartial), median(speechToSilence),
                worst(speechToSilence), cpu / wall, peak);

    totals.stopped += afterStop.total;
    totals.paused += afterPause.total;
    totals.widestSpread = std::max({totals.widestSpread, afterStop.most - afterStop.fewest,
                                    afterPause.most - afterPause.fewest});
    totals.farthestApart = std::max({totals.farthestApart, afterStop.apart, afterPause.apart});
    totals.firstPartial.insert(totals.firstPartial.end(), firstPartial.begin(), firstPartial.end());
    totals.stopToFinal.insert(totals.stopToFinal.end(), stopToFinal.begin(), stopToFinal.end());
    totals.speechToSilence.insert(totals.speechToSilence.end(), speechToSilence.begin(), speechToSilence.end());
    totals.cpuSeconds += cpu;
    totals.wallSeconds += wall;
    totals.peakMegabytes = std::max(totals.peakMegabytes, peak);
}

// About 60 s of speech: the librivox recordings back to back, twice, and two
// more, then a pause of 0.5 s and "stop".
void longDictation(const VirtualMicrophone& microphone) {
    const auto start = Clock::now();
    ToolProcess tool({}, microphone.environment());
    if (parse(tool.readLine(30s).value_or("")).type != "ready") return;
    const auto speechStart = Clock::now();
    auto playing = std::async(std::launch::async, [&] {
        for (int number : {870, 880, 890, 920, 930, 870, 880, 890, 920, 930, 870, 920}) {
            microphone.play(velmora::testing::librivoxRecording(number).file);
        }
    });
    while (playing.wait_for(0s) != std::future_status::ready) tool.readLine(100ms);
    const double speechSeconds = secondsBetween(speechStart, Clock::now());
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
    std::printf("long dictation: %.1f s of speech; \"stop\" 0.5 s after it to \"final\" %.3f s; CPU %.1f s, "
                "%.2f of the speech time; peak memory %.0f MB\n",
                speechSeconds, stopToFinal, run.cpuSeconds, run.cpuSeconds / speechSeconds, run.peakMegabytes);
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    VirtualMicrophone microphone;
    if (!microphone.started()) {
        std::printf("the virtual microphone did not start\n");
        return 1;
    }
    char pattern[] = "/tmp/velmora-live-bench-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    const auto speeches = velmora::bench::trimmedSpeech(velmora::testing::transcribedRecordings(), folder);

    std::printf("| recording | s | words | errors after stop (apart) | after pause (apart) | stop to final s, "
                "median / worst | first partial s | speech end to silence s, median / worst | CPU share | peak MB |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    Totals totals;
    for (const auto& speech : speeches) measure(microphone, speech, totals);
    std::filesystem::remove_all(folder);

    std::printf("\nWER %.3f after \"stop\" 0.1 s after the last word, %.3f after a pause; widest spread of errors "
                "between runs %zu, two finals at most %zu words apart\n",
                totals.stopped.rate(), totals.paused.rate(), totals.widestSpread, totals.farthestApart);
    std::printf("start to \"ready\" %.3f s; \"stop\" to \"final\" median %.3f s, worst %.3f s; first \"partial\" "
                "%.2f s after the speech begins; \"silence\" %.2f s after the speech ends (worst %.2f s)\n",
                median(totals.ready), median(totals.stopToFinal), worst(totals.stopToFinal),
                median(totals.firstPartial), median(totals.speechToSilence), worst(totals.speechToSilence));
    std::printf("CPU share over all runs, start to exit: %.2f of one core; peak memory %.0f MB\n",
                totals.cpuSeconds / totals.wallSeconds, totals.peakMegabytes);
    longDictation(microphone);
    return 0;
}
