/*
 * Starts a program with its standard streams on three pipes and lets a test act as its host. The
 * constructor prepares everything, forks and keeps the parent's pipe ends. Output is gathered in
 * buffered_ and handed out line by line against a deadline, while wait() reaps the process once
 * and remembers its status. The destructor kills and reaps a process that was never waited for.
 */
#include "tests/support/tool_process.h"

#include <csignal>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/sanitizer_build.h"

extern char** environ;

namespace velmora::testing {

std::string toolPath() { return VELMORA_TOOL_PATH; }

ToolProcess::ToolProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                         const std::string& waitingInput, const std::string& inputFile)
    : ToolProcess(Program(toolPath(), arguments), environment, waitingInput, inputFile) {}

ToolProcess::ToolProcess(const Program& program, const std::vector<std::string>& environment,
                         const std::string& waitingInput, const std::string& inputFile) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps the pipe ends out of the new program, except for the copies dup2 makes,
    // which do not inherit the flag. If the child kept in[1], it would never see the end of its
    // own input.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    // Done before the fork so the input is there from the first read. It has to fit in the pipe's
    // buffer, since nothing is reading yet and the write would block.
    [[maybe_unused]] auto written = ::write(in[1], waitingInput.data(), waitingInput.size());

    std::vector<std::string> argumentStrings{program.path};
    argumentStrings.insert(argumentStrings.end(), program.arguments.begin(), program.arguments.end());
    // These pointers lead into argumentStrings, which must not change until the exec. execve
    // expects the null pointer at the end.
    std::vector<char*> argv;
    for (auto& a : argumentStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Later entries replace earlier ones of the same name.
    std::map<std::string, std::string> variables;
    // Keyed by the part before "=", with the whole entry as the value: "A=1" followed by "A=2"
    // leaves just "A=2".
    const auto add = [&](const std::string& entry) { variables[entry.substr(0, entry.find('='))] = entry; };
    for (char** e = environ; *e != nullptr; ++e) add(*e);
    for (const auto& entry : environment) add(entry);
    std::vector<char*> envp;
    for (auto& [name, entry] : variables) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // The argument and environment arrays are ready by now, so the child only has system calls
    // left to make before the exec.
    pid_ = ::fork();
    // The child does not get past this block: if the exec fails it leaves with status 127, as a
    // shell does for a command it cannot find, without running the parent's exit handlers.
    if (pid_ == 0) {
        if (inputFile.empty()) {
            ::dup2(in[0], STDIN_FILENO);
        } else {
            const int file = ::open(inputFile.c_str(), O_RDONLY);
            ::dup2(file, STDIN_FILENO);
        }
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // A host starts the tool with default signal dispositions and mask.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The child's ends are closed in this process first. A copy of out[1] left open here would
    // keep readLine() from ever seeing the end of the output.
    input_ = in[1];
    output_ = out[0];
    error_ = err[0];
}

ToolProcess::~ToolProcess() {
    // A zero timeout means that a process still running is killed at once, so no test leaves one
    // behind or unreaped.
    if (!status_ && pid_ > 0) wait(std::chrono::milliseconds(0));
    for (int fd : {input_, output_, error_})
        if (fd >= 0) ::close(fd);
}

void ToolProcess::write(const std::string& text) {
    // The tool may have exited already; a broken pipe is not the test's failure.
    ::signal(SIGPIPE, SIG_IGN);
    [[maybe_unused]] auto written = ::write(input_, text.data(), text.size());
}

void ToolProcess::closeInput() {
    if (input_ >= 0) ::close(input_);
    // The -1 keeps a second call, and the destructor, from closing a number that may by then
    // belong to another descriptor.
    input_ = -1;
}

void ToolProcess::stallOutput() {
    ::fcntl(output_, F_SETPIPE_SZ, 4096);
    // A second handle on the pipe the process writes to, once its standard
    // output is that pipe (the child sets it up right after the fork).
    struct stat ours {};
    ::fstat(output_, &ours);
    // This process has closed its own write end, so the pipe is reopened through the child's
    // descriptor 1. That gives a separate open file description, and O_NONBLOCK on it does not
    // change the child's standard output.
    const std::string theirs = "/proc/" + std::to_string(pid_) + "/fd/1";
    // Until the child has run dup2, its descriptor 1 is still the one inherited from the test.
    // Equal inode numbers show that it is now our pipe; the wait lasts for about a second at least
    // before giving up.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        struct stat status {};
        if (::stat(theirs.c_str(), &status) == 0 && status.st_ino == ours.st_ino) break;
        ::usleep(1000);
    }
    const int fd = ::open(theirs.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat status {};
    // Checked again on the opened descriptor, so the filler cannot land in the test's own output.
    if (::fstat(fd, &status) == 0 && status.st_ino == ours.st_ino) {
        // Ends when the full pipe refuses a write instead of blocking. Writes this small are never
        // split, so 4096 bytes take 2048 whole lines.
        while (::write(fd, "f\n", 2) == 2) {
        }
    }
    ::close(fd);
}

void ToolProcess::closeOutput() {
    if (output_ >= 0) ::close(output_);
    output_ = -1;
}

void ToolProcess::signal(int number) { ::kill(pid_, number); }

std::optional<std::string> ToolProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Looked at before the deadline, so lines that have already arrived are returned even with
        // a timeout of zero.
        const auto newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd poll{output_, POLLIN, 0};
        // Covers both a timeout and an interrupted poll; the next round works out the time left
        // and decides.
        if (::poll(&poll, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        const ssize_t count = ::read(output_, chunk, sizeof chunk);
        // At the end of output, text without a final newline stays in buffered_ and is not
        // returned as a line.
        if (count <= 0) return std::nullopt;
        buffered_.append(chunk, static_cast<std::size_t>(count));
    }
}

std::vector<std::string> ToolProcess::readLinesUntil(std::chrono::milliseconds timeout,
                                                     const std::function<bool(const std::string&)>& last) {
    std::vector<std::string> lines;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // One deadline covers all lines: with 5 s in total and 2 s spent on the first, the second has
    // 3 s.
    while (auto line = readLine(std::chrono::duration_cast<std::chrono::milliseconds>(
               deadline - std::chrono::steady_clock::now()))) {
        // Stored before the test, so the line that ends the reading is part of the result.
        lines.push_back(*line);
        if (last(*line)) break;
    }
    return lines;
}

std::vector<std::string> ToolProcess::readRemainingLines(std::chrono::milliseconds timeout) {
    return readLinesUntil(timeout, [](const std::string&) { return false; });
}

std::vector<std::string> ToolProcess::linesUntilHeardUnderSanitizer() {
    if (!sanitizerBuild) return {};
    return readLinesUntil(std::chrono::seconds(60), [](const std::string& line) {
        return line.find(R"("type":"partial")") != std::string::npos;
    });
}

int ToolProcess::wait(std::chrono::milliseconds timeout) {
    // A process can be reaped only once, so later calls return the remembered status.
    if (status_) return *status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    // WNOHANG makes wait4 return 0 while the process runs. The call that reaps it also fills
    // usage_, so resourceUsage() has meaning only after this.
    while (::wait4(pid_, &status, WNOHANG, &usage_) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::wait4(pid_, &status, 0, &usage_);
            break;
        }
        ::usleep(10000);
    }
    // A process killed at the deadline also ends up as -1, the same as any other death by signal.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return *status_;
}

// Returns what is in the pipe now without waiting for more, and removes it, so a second call gives
// only newer text. Call it after wait() to get what was written up to the end.
std::string ToolProcess::standardError() {
    std::string text;
    char chunk[4096];
    ::fcntl(error_, F_SETFL, O_NONBLOCK);
    ssize_t count;
    while ((count = ::read(error_, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(count));
    return text;
}

}  // namespace velmora::testing
