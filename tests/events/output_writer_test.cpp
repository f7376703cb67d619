/*
 * Runs OutputWriter against small pipes and /dev/full to see which lines come through when the
 * reader is slow, gone or failing. write() takes a line with its LineKind, and awaitWritten()
 * tells within a time limit whether the output has gone out. SmallPipe stands in for the reader:
 * fill() leaves no room for the writer, and drain() makes room and returns the lines. Lost output
 * is reported to the handler given to onOutputLost(), which the tests set before their first
 * write.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "events/output_writer.h"
#include "tests/support/child_run.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using testing::noteCall;
using testing::runInChild;

// A pipe that holds one page, as small as Linux makes them.
struct SmallPipe {
    int read = -1;
    int write = -1;
    SmallPipe() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        read = fds[0];
        write = fds[1];
        ::fcntl(write, F_SETPIPE_SZ, 4096);
    }
    // Fills the pipe with lines "f", as a reader that has stopped leaves it.
    void fill() {
        ::fcntl(write, F_SETFL, O_NONBLOCK);
        // Without O_NONBLOCK the write to a full pipe would hang here; with it the write fails and
        // ends the loop. One page of 4096 bytes takes 2048 of these lines.
        while (::write(write, "f\n", 2) == 2) {
        }
        ::fcntl(write, F_SETFL, 0);
    }
    ~SmallPipe() {
        for (int fd : {read, write})
            if (fd >= 0) ::close(fd);
    }
    // Takes what is in the pipe now and does not wait for more. Text after the last newline is not
    // returned, so lines must be in the pipe whole.
    std::vector<std::string> drain() {
        ::fcntl(read, F_SETFL, O_NONBLOCK);
        std::string text;
        char chunk[4096];
        ssize_t count;
        while ((count = ::read(read, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(count));
        std::vector<std::string> lines;
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        return lines;
    }
};

std::string transcript(int number) { return "transcript " + std::to_string(number) + std::string(80, '.') + "\n"; }

TEST(OutputWriter, ReaderThatStopsReadingHoldsUpNothingAndGetsTheNewestTranscriptInOrder) {
    SmallPipe pipe;
    pipe.fill();
    // The pipe is declared before the writer and so destroyed after it, which keeps the descriptor
    // open for as long as the writer lives.
    OutputWriter writer(pipe.write);
    writer.write("ready\n", LineKind::kept);
    for (int i = 0; i < 10000; ++i) {
        writer.write(transcript(i), LineKind::transcript);
        if (i % 100 == 0) writer.write("pause\n", LineKind::pause);
    }
    writer.write("last\n", LineKind::kept);
    EXPECT_FALSE(writer.awaitWritten(100ms));  // the pipe is full and nobody reads

    std::vector<std::string> lines = pipe.drain();
    // A limit of zero only asks. Each round has to drain, since the writer can't finish while the
    // pipe is full.
    while (!writer.awaitWritten(0s)) {
        const auto more = pipe.drain();
        lines.insert(lines.end(), more.begin(), more.end());
    }
    // Lines may have gone out between the loop's last drain and the answer that ended it.
    const auto more = pipe.drain();
    lines.insert(lines.end(), more.begin(), more.end());
    std::erase(lines, "f");

    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "ready");
    EXPECT_EQ(lines.back(), "last");
    EXPECT_EQ(lines[lines.size() - 2] + "\n", transcript(9999));
    // The stalled lines were dropped, not kept: the queue stayed short.
    EXPECT_LT(lines.size(), 200u);
    int previous = -1;
    for (const auto& line : lines) {
        if (line.rfind("transcript ", 0) != 0) continue;
        // The number starts after the 11 characters of "transcript ", and stoi stops at the first
        // dot.
        const int number = std::stoi(line.substr(11));
        EXPECT_GT(number, previous);
        previous = number;
    }
}

TEST(OutputWriter, ReaderThatKeepsUpGetsEveryLine) {
    SmallPipe pipe;
    OutputWriter writer(pipe.write);
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) {
        writer.write(transcript(i), LineKind::transcript);
        // Waiting after each line keeps the writer from falling behind, so it has no cause to drop
        // one.
        ASSERT_TRUE(writer.awaitWritten(10s));
        const auto more = pipe.drain();
        lines.insert(lines.end(), more.begin(), more.end());
    }
    EXPECT_EQ(lines.size(), 100u);
}

// Whatever SIGPIPE's disposition, a reader gone is a write error: the
// process lives on, the handler runs once and nothing is written any more.
class ReaderGone : public ::testing::TestWithParam<void (*)(int)> {};

TEST_P(ReaderGone, RunsTheLostOutputHandlerOnce) {
    // The signal disposition belongs to the whole process, and a SIGPIPE with the default one
    // would end the test runner, hence the child.
    const auto outcome = runInChild([] {
        ::signal(SIGPIPE, GetParam());
        SmallPipe pipe;
        ::close(pipe.read);
        // Keeps the destructor from closing the same descriptor number a second time.
        pipe.read = -1;
        OutputWriter writer(pipe.write);
        std::atomic<int> calls = 0;
        writer.onOutputLost([&] {
            ++calls;
            noteCall("lost");
        });
        writer.write("ready\n", LineKind::kept);
        noteCall(writer.awaitWritten(10s) ? "written" : "not written");
        writer.write("more\n", LineKind::kept);
        noteCall(writer.awaitWritten(10s) ? "written" : "not written");
    });
    EXPECT_EQ(outcome.exitStatus, testing::stillRunningStatus);
    // The order shows that the handler has run before awaitWritten() returns, and the single
    // "lost" that the second write doesn't call it again.
    EXPECT_EQ(outcome.calls, (std::vector<std::string>{"lost", "not written", "not written"}));
}

INSTANTIATE_TEST_SUITE_P(SigpipeDisposition, ReaderGone, ::testing::Values(SIG_DFL, SIG_IGN),
                         [](const auto& info) { return info.param == SIG_DFL ? "default" : "ignored"; });

TEST(OutputWriter, FullDeviceLosesTheOutput) {
    // Opening this device succeeds, but each write to it fails with ENOSPC.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    OutputWriter writer(full);
    std::atomic<bool> lost = false;
    writer.onOutputLost([&] { lost = true; });
    writer.write("ready\n", LineKind::kept);
    EXPECT_FALSE(writer.awaitWritten(10s));
    EXPECT_TRUE(lost);
    ::close(full);
}

}  // namespace
}  // namespace velmora::testing
