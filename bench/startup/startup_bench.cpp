// How soon after a host spawns the tool a stop signal is safe: the time from
// the spawn to the stop signals being held back (the program's first
// instruction, after the loader), to their triggers being installed, and to
// "ready"; and, as a host sees it, how many runs a SIGTERM sent at a given
// delay after the spawn still kills.
//   velmora_startup_bench [runs]   (default 50)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/bench_program.h"
#include "tests/support/signal_masks.h"
#include "tests/support/tool_process.h"
#include "tests/support/virtual_microphone.h"

using velmora::testing::toolPath;
using velmora::testing::VirtualMicrophone;
using Clock = std::chrono::steady_clock;

extern char** environ;

namespace {

// A host's spawn: standard input and output on pipes, the tool's own environment.
struct Spawned {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    Clock::time_point at;
};

Spawned spawnTool(const std::vector<std::string>& environment) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) variables.emplace_back(*e);
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string path = toolPath();
    char* argv[] = {path.data(), nullptr};
    Spawned spawned;
    if (::posix_spawn(&spawned.pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) std::exit(1);
    spawned.at = Clock::now();
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    spawned.input = in[1];
    spawned.output = out[0];
    return spawned;
}

// Ends a run, returns whether a signal killed it.
bool finish(Spawned& spawned) {
    int status = 0;
    ::waitpid(spawned.pid, &status, 0);
    ::close(spawned.input);
    ::close(spawned.output);
    return WIFSIGNALED(status);
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = velmora::bench::countArgument(argc, argv, 50);
    VirtualMicrophone microphone;
    if (!velmora::bench::microphoneStarted(microphone)) return 1;

    std::vector<double> held, installed, ready;
    for (int i = 0; i < runs; ++i) {
        Spawned tool = spawnTool(microphone.environment());
        std::optional<double> heldAt, installedAt;
        while (!installedAt) {
            // A short sleep between looks leaves the second core to the tool.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            const auto masks = velmora::testing::signalMasksOf(tool.pid);
            if (!masks) continue;
            const double now = ms(Clock::now() - tool.at);
            // Exactly these two: the C library blocks every signal for moments of its own.
            if (!heldAt && masks->blocked == velmora::testing::stopSignalBits()) heldAt = now;
            if ((masks->caught & velmora::testing::stopSignalBits()) == velmora::testing::stopSignalBits()) installedAt = now;
        }
        char buffer[256];
        const ssize_t count = ::read(tool.output, buffer, sizeof buffer);
        if (count > 0 && std::string(buffer, static_cast<std::size_t>(count)).find("ready") != std::string::npos) {
            ready.push_back(ms(Clock::now() - tool.at));
        }
        if (heldAt) held.push_back(*heldAt);
        installed.push_back(*installedAt);
        ::kill(tool.pid, SIGTERM);
        finish(tool);
    }

    std::printf("%-46s %9s %9s\n", "from the spawn to", "median", "worst");
    std::printf("%-46s %6.2f ms %6.2f ms\n", "stop signals held back (first instruction)", quantile(held, 0.5),
                quantile(held, 1));
    std::printf("%-46s %6.2f ms %6.2f ms\n", "signal triggers installed", quantile(installed, 0.5),
                quantile(installed, 1));
    std::printf("%-46s %6.2f ms %6.2f ms\n", "\"ready\"", quantile(ready, 0.5), quantile(ready, 1));
    std::printf("(held back seen in %zu of %d runs)\n\n", held.size(), runs);

    std::printf("%-30s %s\n", "SIGTERM after the spawn", "runs killed by it");
    for (const double delay : {0.0, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0}) {
        int killed = 0;
        for (int i = 0; i < runs; ++i) {
            Spawned tool = spawnTool(microphone.environment());
            std::this_thread::sleep_until(tool.at + std::chrono::duration<double, std::milli>(delay));
            ::kill(tool.pid, SIGTERM);
            killed += finish(tool);
        }
        std::printf("%6.0f ms %30d / %d\n", delay, killed, runs);
    }
    return 0;
}
