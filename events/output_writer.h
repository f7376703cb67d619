#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace velmora {

// How a queued line relates to the lines after it.
enum class LineKind {
    kept,        // written whatever follows (ready, probe)
    transcript,  // a whole transcript: a newer one makes it stale
    pause,       // a pause after the transcript before it: stale once new words come
};

// Writes lines to one descriptor on a thread of its own, so a reader that
// stops reading never holds up the caller. Lines go out in order, each whole.
// Once `backlog` lines wait, a new transcript drops the transcripts and
// pauses queued before it, so the queue stays short however long the reader
// stalls; nothing else is ever dropped. The first write
// error (a reader gone, a full disk) drops everything queued and every later
// line, and runs the lost-output handler once on the writer's thread. The
// writer's thread blocks every signal, so a reader gone raises no SIGPIPE
// whatever its disposition: the write fails with EPIPE instead.
//
// Every member may be called from any thread. When the thread cannot be
// started the lines are written on the caller's thread instead.
class OutputWriter {
public:
    // Beyond a reader's ordinary delay: a reader that keeps up never loses a line.
    static constexpr std::size_t backlog = 16;

    explicit OutputWriter(int fd);
    // Lines still queued are dropped; a write under way finishes on its own.
    ~OutputWriter();
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;

    void write(std::string line, LineKind kind);
    // Waits until every queued line is written or output is lost, at most
    // `limit`. True when nothing is left to write.
    bool awaitWritten(std::chrono::steady_clock::duration limit);
    void onOutputLost(std::function<void()> handler);
    // Whether a write has failed.
    bool lost();

    // Whether some writer of the process is in the middle of a line: async
    // signal safe, for a crash handler that may only add a line between two.
    static bool lineUnderWay();

private:
    struct State {
        explicit State(int fd) : fd(fd) {}
        const int fd;
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::pair<std::string, LineKind>> queue;  // guarded by mutex
        bool writing = false;                                 // guarded by mutex
        bool lost = false;                                    // guarded by mutex
        bool closed = false;                                  // guarded by mutex
        std::function<void()> lostHandler;                    // guarded by mutex
    };
    static void serve(const std::shared_ptr<State>& state);
    static bool writeAll(int fd, const std::string& line);
    static bool writeEach(int fd, const std::string& line);
    static void loseOutput(State& state, std::unique_lock<std::mutex>& lock);

    std::shared_ptr<State> state_;
    bool threaded_ = false;
};

}  // namespace velmora
