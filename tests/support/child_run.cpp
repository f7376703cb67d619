/*
 * Runs a closure in a forked child and collects its standard output, its standard error, the calls
 * it noted and its exit status. Each of the three texts has its own pipe, which the parent reads
 * to the end before it reaps the child.
 */
#include "tests/support/child_run.h"

#include <chrono>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "events/emit.h"

namespace velmora::testing {
namespace {

// Set only in the child, so noteCall does nothing in the parent.
int callsFd = -1;

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(count));
    ::close(fd);
    return text;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

}  // namespace

void noteCall(const std::string& call) {
    if (callsFd < 0) return;
    const std::string line = call + "\n";
    // Written straight to the pipe, so a noted call survives even if the child ends without
    // flushing.
    [[maybe_unused]] auto written = ::write(callsFd, line.data(), line.size());
}

ChildOutcome runInChild(const std::function<void()>& body) {
    int out[2], err[2], calls[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0 || ::pipe(calls) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        for (int fd : {out[0], out[1], err[0], err[1], calls[0]}) ::close(fd);
        callsFd = calls[1];
        // If the body returns, the child ends with stillRunningStatus, which tells the parent that
        // nothing in it ended the process.
        body();
        awaitOutputWritten(std::chrono::seconds(5));
        ::_exit(stillRunningStatus);
    }
    // The parent must drop its write ends, or readAll would never see the end of the pipes.
    for (int fd : {out[1], err[1], calls[1]}) ::close(fd);
    // The outputs of a scenario are small, far below a pipe's capacity.
    ChildOutcome outcome;
    outcome.lines = splitLines(readAll(out[0]));
    outcome.standardError = readAll(err[0]);
    outcome.calls = splitLines(readAll(calls[0]));
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit status and is reported as -1.
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

}  // namespace velmora::testing
