#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

namespace velmora::testing {

// A program other than the tool, and its arguments. Not an aggregate, so that
// `{}` as a ToolProcess's arguments still means the tool's.
struct Program {
    Program(std::string path, std::vector<std::string> arguments)
        : path(std::move(path)), arguments(std::move(arguments)) {}
    std::string path;
    std::vector<std::string> arguments;
};

// The real velmora-speech binary as a host runs it: its standard input, output
// and error on pipes, signals, and the exit status.
class ToolProcess {
public:
    // `environment` entries ("NAME=value") are added to this process's own,
    // replacing those of the same name. `waitingInput` is on standard input
    // before the tool starts. With `inputFile`, standard input is that file
    // (a device such as /dev/zero) instead of a pipe.
    ToolProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
                const std::string& waitingInput = "", const std::string& inputFile = "");
    // Another program run the same way, e.g. a host that runs the tool in turn.
    ToolProcess(const Program& program, const std::vector<std::string>& environment = {},
                const std::string& waitingInput = "", const std::string& inputFile = "");
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    void write(const std::string& text);
    void closeInput();
    // As a host that has stopped reading: shrinks the output pipe to one
    // page (4 KiB) and fills it with lines "f". Call before the first record.
    void stallOutput();
    // As a host that has gone: closes our end of the output pipe.
    void closeOutput();
    void signal(int number);
    pid_t pid() const { return pid_; }

    // The next line on standard output, or nothing at the end of output or
    // when `timeout` passes first.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Every remaining line until the process closes its output.
    std::vector<std::string> readRemainingLines(std::chrono::milliseconds timeout);
    // Under a sanitizer the engine's model loads slower than a short
    // recording lasts, and a stop before it has heard anything ends with an
    // empty transcript: the lines up to the first partial result, read
    // before the stop. Nothing, at once, in other builds.
    std::vector<std::string> linesUntilHeardUnderSanitizer();
    // The exit status, or -1 for a death by signal. Kills the process when it
    // has not ended within `timeout`.
    int wait(std::chrono::milliseconds timeout);
    std::string standardError();
    // CPU time and peak memory of the ended process.
    const rusage& resourceUsage() const { return usage_; }

private:
    // The lines read until `last` says a line is the last, the output ends
    // or `timeout` passes.
    std::vector<std::string> readLinesUntil(std::chrono::milliseconds timeout,
                                            const std::function<bool(const std::string&)>& last);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int error_ = -1;
    std::string buffered_;
    std::optional<int> status_;
    rusage usage_{};
};

// The path of the built binary.
std::string toolPath();

}  // namespace velmora::testing
