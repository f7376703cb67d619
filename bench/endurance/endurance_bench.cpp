// A long dictation through the real binary and a virtual microphone: recorded
// speech played in a loop, the tool's memory, CPU share, open files and
// threads sampled every minute, and "stop" to "final" at the end.
//   velmora_endurance_bench [minutes]   (default 60)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/bench_program.h"
#include "bench/support/median.h"
#include "bench/support/process_usage.h"
#include "tests/speech/support/recordings.h"
#include "tests/support/tool_process.h"
#include "tests/support/virtual_microphone.h"

namespace velmora::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One row of the minute log, kept so that the summary can take its growth, median and extremes.
struct Sample {
    double minutes = 0;
    double rssMegabytes = 0;
    double cpuShare = 0;  // of one core, since the previous sample
    long files = 0;
    long threads = 0;
};

// The text after the colon, leading blanks and unit included: std::stod and std::stol skip the
// blanks and stop at the unit. "VmRSS:  20480 kB" gives 20480, which the caller divides by 1024 to
// get 20.0 MB.
std::string statusField(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(name + ":", 0) == 0) return line.substr(name.size() + 1);
    }
    // Still a number, so the callers' conversions do not throw when the field or the process is
    // gone.
    return "0";
}

// Zero when the folder cannot be opened; an error midway ends the count there.
long openFiles(pid_t pid) {
    std::error_code error;
    long count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

// Three threads share the run: one reads records, one plays speech, and this one samples. The end
// has a fixed order: speech finished, "stop" written, tool exited, reader joined, and only then
// are the results printed.
int run(int minutes) {
    testing::VirtualMicrophone microphone;
    if (!microphoneStarted(microphone)) return 1;
    testing::ToolProcess tool({}, microphone.environment());
    // A timeout lands here too, as an empty result differs from the text. No thread has started
    // yet, so returning leaves none unjoined.
    if (tool.readLine(30s) != R"({"type":"ready"})") {
        std::fprintf(stderr, "no \"ready\"\n");
        return 1;
    }
    const pid_t pid = tool.pid();

    // Records are read as they come, so the tool never waits on a full pipe.
    std::atomic<long> partials{0}, silences{0};
    std::mutex finalMutex;
    std::optional<Clock::time_point> finalAt;
    std::thread reader([&] {
        // An empty result ends the loop, hence a wait far longer than the default hour.
        while (auto line = tool.readLine(24h)) {
            if (line->find(R"("type":"partial")") != std::string::npos) ++partials;
            if (line->find(R"("type":"silence")") != std::string::npos) ++silences;
            if (line->find(R"("type":"final")") != std::string::npos) {
                std::lock_guard lock(finalMutex);
                finalAt = Clock::now();
            }
        }
    });

    const auto start = Clock::now();
    const auto end = start + std::chrono::minutes(minutes);
    std::atomic<bool> speaking{true};
    std::thread speaker([&] {
        const int recordings[] = {870, 880, 890, 920, 930};
        // The time is checked only between recordings, so one begun just before `end` plays out
        // past it.
        for (int i = 0; Clock::now() < end; ++i) microphone.play(testing::librivoxRecording(recordings[i % 5]).file);
        speaking = false;
    });

    std::vector<Sample> samples;
    // The first share counts from here, leaving out the CPU time spent starting up.
    double lastCpu = cpuSecondsOf(pid);
    auto lastTime = Clock::now();
    for (int minute = 1; minute <= minutes; ++minute) {
        // Counted from `start`, so the time a sample takes does not push the later ones back.
        std::this_thread::sleep_until(start + std::chrono::minutes(minute));
        const double cpu = cpuSecondsOf(pid);
        const auto now = Clock::now();
        // The share divides by the time that really passed: 3 s of CPU over 60 s gives 0.050.
        samples.push_back({std::chrono::duration<double, std::ratio<60>>(now - start).count(),
                           std::stod(statusField(pid, "VmRSS")) / 1024.0,
                           (cpu - lastCpu) / std::chrono::duration<double>(now - lastTime).count(),
                           openFiles(pid), std::stol(statusField(pid, "Threads"))});
        lastCpu = cpu;
        lastTime = now;
        const Sample& s = samples.back();
        std::printf("%6.1f min  RSS %6.1f MB  CPU %5.3f  files %3ld  threads %2ld\n", s.minutes, s.rssMegabytes,
                    s.cpuShare, s.files, s.threads);
        std::fflush(stdout);
    }
    speaker.join();

    // "stop" right after the last recording, with its last utterance still open.
    std::this_thread::sleep_for(100ms);
    // Taken before the write, so the latency includes handing over the request.
    const auto stopAt = Clock::now();
    tool.write("stop\n");
    const int status = tool.wait(30s);
    // After this the counts and `finalAt` no longer change.
    reader.join();

    std::printf("\n%-44s %10s\n", "measure", "value");
    std::printf("%-44s %7d min\n", "dictation", minutes);
    std::printf("%-44s %10ld\n", "\"partial\" records", partials.load());
    std::printf("%-44s %10ld\n", "\"silence\" records", silences.load());
    // Index 4 is minute 5, and growth needs a later sample, so runs of five minutes or less leave
    // these rows out.
    if (samples.size() > 5) {
        std::printf("%-44s %7.1f MB\n", "RSS at minute 5", samples[4].rssMegabytes);
        std::printf("%-44s %7.1f MB\n", "RSS at the end", samples.back().rssMegabytes);
        std::printf("%-44s %+7.2f MB\n", "RSS growth, minute 5 to the end",
                    samples.back().rssMegabytes - samples[4].rssMegabytes);
    }
    std::vector<double> shares;
    // The minima start high so that the first sample replaces them.
    long minFiles = 1 << 20, maxFiles = 0, minThreads = 1 << 20, maxThreads = 0;
    for (const Sample& s : samples) {
        shares.push_back(s.cpuShare);
        minFiles = std::min(minFiles, s.files);
        maxFiles = std::max(maxFiles, s.files);
        minThreads = std::min(minThreads, s.threads);
        maxThreads = std::max(maxThreads, s.threads);
    }
    std::printf("%-44s %10.3f\n", "CPU share of one core (median minute)", median(shares));
    std::printf("%-44s %6ld-%-3ld\n", "open files (fewest-most)", minFiles, maxFiles);
    std::printf("%-44s %6ld-%-3ld\n", "threads (fewest-most)", minThreads, maxThreads);
    std::lock_guard lock(finalMutex);
    if (finalAt) {
        std::printf("%-44s %7.0f ms\n", "\"stop\" to \"final\"",
                    std::chrono::duration<double, std::milli>(*finalAt - stopAt).count());
    } else {
        std::printf("%-44s %10s\n", "\"stop\" to \"final\"", "no final");
    }
    // The tool's status is only printed; the bench itself returns 0 once the dictation got going.
    std::printf("%-44s %10d\n", "exit status", status);
    return 0;
}

}  // namespace
}  // namespace velmora::bench

int main(int argc, char** argv) { return velmora::bench::run(velmora::bench::countArgument(argc, argv, 60)); }
