// Live dictation through the real binary and a virtual microphone: start-up,
// partial lag, stop-to-final time, and the cost of a 60 s dictation.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tool_process.h"
#include "tests/speech/support/recordings.h"
#include "tests/support/virtual_microphone.h"

using namespace std::chrono_literals;
using velmora::testing::librivoxRecording;
using velmora::testing::ToolProcess;
using velmora::testing::VirtualMicrophone;
using Clock = std::chrono::steady_clock;

namespace {

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool isType(const std::optional<std::string>& line, const std::string& type) {
    return line && line->find("\"type\":\"" + type + "\"") != std::string::npos;
}

struct Run {
    double ready = 0;         // ms from start to "ready"
    double firstPartial = 0;  // ms from playback start to the first "partial"
    double stopToFinal = 0;   // ms from "stop" to "final"
    double cpuSeconds = 0;
    double peakMegabytes = 0;
    double speechSeconds = 0;
};

// One dictation: start, play `recordings` back to back, pause, stop.
Run dictate(const VirtualMicrophone& microphone, const std::vector<int>& recordings) {
    Run run;
    auto start = Clock::now();
    ToolProcess tool({}, microphone.environment());
    if (!isType(tool.readLine(30s), "ready")) return run;
    run.ready = millisecondsSince(start);

    const auto speechStart = Clock::now();
    auto playing = std::async(std::launch::async, [&] {
        for (int number : recordings) microphone.play(librivoxRecording(number).file);
    });
    for (;;) {
        const auto line = tool.readLine(100ms);
        if (isType(line, "partial") && run.firstPartial == 0) run.firstPartial = millisecondsSince(speechStart);
        if (playing.wait_for(0s) == std::future_status::ready) break;
    }
    run.speechSeconds = std::chrono::duration<double>(Clock::now() - speechStart).count();
    std::this_thread::sleep_for(500ms);
    while (tool.readLine(1ms)) {}

    const auto stop = Clock::now();
    tool.write("stop\n");
    while (auto line = tool.readLine(10s)) {
        if (isType(line, "final")) {
            run.stopToFinal = millisecondsSince(stop);
            break;
        }
    }
    tool.wait(10s);
    const rusage& usage = tool.resourceUsage();
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main() {
    VirtualMicrophone microphone;
    if (!microphone.started()) {
        std::fprintf(stderr, "the virtual microphone did not start\n");
        return 1;
    }
    std::vector<double> ready, firstPartial, stopToFinal;
    for (int i = 0; i < 5; ++i) {
        const Run run = dictate(microphone, {880});
        ready.push_back(run.ready);
        firstPartial.push_back(run.firstPartial);
        stopToFinal.push_back(run.stopToFinal);
    }
    // About 60 s of speech: every recording twice, two more, and the gaps between files.
    const Run longRun = dictate(microphone, {870, 880, 890, 920, 930, 870, 880, 890, 920, 930, 870, 920});

    std::printf("%-42s %12s\n", "measure", "value");
    std::printf("%-42s %9.0f ms\n", "start to \"ready\" (median of 5)", median(ready));
    std::printf("%-42s %9.0f ms\n", "playback start to first \"partial\" (median)", median(firstPartial));
    std::printf("%-42s %9.0f ms\n", "\"stop\" to \"final\", short run (median)", median(stopToFinal));
    std::printf("%-42s %9.1f s\n", "long dictation: speech played", longRun.speechSeconds);
    std::printf("%-42s %9.0f ms\n", "long dictation: \"stop\" to \"final\"", longRun.stopToFinal);
    std::printf("%-42s %9.1f s\n", "long dictation: CPU time (user+system)", longRun.cpuSeconds);
    std::printf("%-42s %9.2f\n", "long dictation: CPU time / speech time", longRun.cpuSeconds / longRun.speechSeconds);
    std::printf("%-42s %9.0f MB\n", "long dictation: peak memory (max RSS)", longRun.peakMegabytes);
    return 0;
}
