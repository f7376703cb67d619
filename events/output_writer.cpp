/*
 * Moves lines from callers to a descriptor through a queue that a detached thread empties. The
 * queue and its flags live in a shared state under one mutex, and one condition variable wakes
 * both the thread and those waiting for the output to drain. A failed write ends the thread and
 * turns later writes into no-ops. A process-wide count of lines in progress stands apart from the
 * mutex, so a signal handler can read it.
 */
#include "events/output_writer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace velmora {

namespace {

// Lines being written by any writer right now; read by a crash handler.
std::atomic<int> linesUnderWay{0};

}  // namespace

bool OutputWriter::lineUnderWay() { return linesUnderWay.load() != 0; }

OutputWriter::OutputWriter(int fd) : state_(std::make_shared<State>(fd)) {
    try {
        // The thread holds its own reference to the state, not to the writer, so it can finish a
        // write after the writer is destroyed.
        std::thread([state = state_] {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);
            serve(state);
        }).detach();
        threaded_ = true;
    } catch (const std::system_error&) {
        // No thread to spare (a process or memory limit): write in place.
    }
}

OutputWriter::~OutputWriter() {
    const std::lock_guard lock(state_->mutex);
    state_->closed = true;
    state_->queue.clear();
    state_->changed.notify_all();
}

void OutputWriter::write(std::string line, LineKind kind) {
    std::unique_lock lock(state_->mutex);
    if (state_->lost) return;
    // With 16 lines waiting, 3 of them kept, a new transcript removes the other 13 and the queue
    // ends at 4.
    if (kind == LineKind::transcript && state_->queue.size() >= backlog) {
        std::erase_if(state_->queue, [](const auto& queued) {
            return queued.second == LineKind::transcript || queued.second == LineKind::pause;
        });
    }
    if (!threaded_) {
        // The mutex stays held during the write, so lines of several callers cannot mix.
        if (!writeAll(state_->fd, line)) loseOutput(*state_, lock);
        return;
    }
    state_->queue.emplace_back(std::move(line), kind);
    state_->changed.notify_all();
}

bool OutputWriter::awaitWritten(std::chrono::steady_clock::duration limit) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, limit, [&] {
        // An empty queue is not enough: the thread takes a line off before writing it.
        return state_->lost || (state_->queue.empty() && !state_->writing);
    }) && !state_->lost;
}

bool OutputWriter::lost() {
    const std::lock_guard lock(state_->mutex);
    return state_->lost;
}

void OutputWriter::onOutputLost(std::function<void()> handler) {
    const std::lock_guard lock(state_->mutex);
    state_->lostHandler = std::move(handler);
}

void OutputWriter::serve(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->closed || !state->queue.empty(); });
        if (state->closed) return;
        const std::string line = std::move(state->queue.front().first);
        state->queue.pop_front();
        state->writing = true;
        // Unlocked while writing, so a stalled reader blocks this thread and not the callers of
        // write.
        lock.unlock();
        const bool written = writeAll(state->fd, line);
        lock.lock();
        state->writing = false;
        if (!written) {
            loseOutput(*state, lock);
            return;
        }
        state->changed.notify_all();
    }
}

bool OutputWriter::writeAll(int fd, const std::string& line) {
    ++linesUnderWay;
    const bool written = writeEach(fd, line);
    --linesUnderWay;
    return written;
}

bool OutputWriter::writeEach(int fd, const std::string& line) {
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part of the line: if 60 of 100 bytes go out, the next round sends
        // the remaining 40.
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Waiters hear of the loss once the handler has run.
void OutputWriter::loseOutput(State& state, std::unique_lock<std::mutex>& lock) {
    // Moved out so it runs once, and called without the mutex so it may use the writer itself
    // without deadlock.
    const auto handler = std::move(state.lostHandler);
    state.lostHandler = nullptr;
    lock.unlock();
    if (handler) handler();
    lock.lock();
    state.lost = true;
    state.queue.clear();
    state.changed.notify_all();
}

}  // namespace velmora
