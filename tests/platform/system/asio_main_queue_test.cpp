/*
 * Checks a main queue served through an asio context, and the signal sources that deliver to it.
 * The queue tests submit closures and then serve the queue on the test's own thread until one of
 * them sets a local flag, so results can be kept in plain locals. The signal tests run in a forked
 * child, because they raise real signals and leave through exitProcess; the parent judges them by
 * the noted calls and the exit status.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <vector>

#include "platform/system/asio_main_queue.h"
#include "platform/system/process_exit.h"
#include "platform/system/signal_source.h"
#include "tests/support/child_run.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Serves the queue on this thread until `done` or a generous limit.
void serveUntil(AsioMainQueue& queue, const bool& done) {
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (!done && std::chrono::steady_clock::now() < limit) queue.context().run_one_for(100ms);
}

TEST(AsioMainQueue, RunsWorkFromOtherThreadsOnTheServingThreadInSubmissionOrder) {
    AsioMainQueue queue;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    bool done = false;
    std::thread producer([&] {
        for (int i = 0; i < 1000; ++i) {
            // `i` is captured by value, as the loop has usually moved on by the time the closure
            // runs.
            queue.async([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
        // Submitted last, so in a queue that keeps its order `done` implies that all 1000 closures
        // have run.
        queue.async([&] { done = true; });
    });
    serveUntil(queue, done);
    // Joined before the first ASSERT, which returns on failure; destroying a thread that is still
    // joinable would terminate the process.
    producer.join();
    ASSERT_EQ(order.size(), 1000u);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(order[i], i);
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(AsioMainQueue, IsCurrentOnlyInsideItsWork) {
    AsioMainQueue queue;
    bool insideWork = false;
    // Starts as the opposite of the expected value, so a closure that never ran fails the test.
    bool onOtherThread = true;
    bool done = false;
    queue.async([&] {
        insideWork = queue.isCurrent();
        // Asks while the closure is still running, so the answer must depend on the calling thread
        // and not on whether the queue is busy. The join completes the write before the flag is
        // read.
        std::thread([&] { onOtherThread = queue.isCurrent(); }).join();
        done = true;
    });
    // This thread will serve the queue but is not running its work yet, which must not count as
    // current.
    EXPECT_FALSE(queue.isCurrent());
    serveUntil(queue, done);
    EXPECT_TRUE(insideWork);
    EXPECT_FALSE(onOtherThread);
}

TEST(AsioMainQueue, DelayedWorkRunsNoEarlierThanItsDeadlineAndAfterEarlierDeadlines) {
    AsioMainQueue queue;
    std::vector<std::string> order;
    bool done = false;
    // Taken before the submission, so the measured time can't come out shorter than the delay the
    // queue kept.
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point ranAt;
    // The work is submitted in the reverse of its due order (300 ms, 100 ms, at once), so only the
    // deadlines can produce the expected sequence.
    queue.asyncAfter(300ms, [&] {
        ranAt = std::chrono::steady_clock::now();
        order.push_back("late");
        done = true;
    });
    queue.asyncAfter(100ms, [&] { order.push_back("early"); });
    queue.async([&] { order.push_back("now"); });
    serveUntil(queue, done);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "early", "late"}));
    EXPECT_GE(ranAt - start, 300ms);
}

TEST(AsioMainQueue, RepeatingTimerTicksOnScheduleUntilCancelled) {
    AsioMainQueue queue;
    std::vector<std::chrono::steady_clock::duration> ticks;
    std::unique_ptr<RepeatingTimer> timer;
    bool done = false;
    const auto start = std::chrono::steady_clock::now();
    timer = queue.startRepeatingTimer(100ms, 50ms, [&] {
        ticks.push_back(std::chrono::steady_clock::now() - start);
        // The third tick cancels the timer from inside its own callback. The 200 ms that follow
        // span four more intervals of 50 ms, so a surviving timer would add a fourth tick.
        if (ticks.size() == 3) {
            timer->cancel();
            queue.asyncAfter(200ms, [&] { done = true; });
        }
    });
    serveUntil(queue, done);
    ASSERT_EQ(ticks.size(), 3u);  // none after the cancel
    // Tick n, counted from 0, is due at 100 + n * 50 ms. Only lower bounds are checked, since a
    // loaded machine may run a tick late.
    EXPECT_GE(ticks[0], 100ms);
    EXPECT_GE(ticks[1], 150ms);
    EXPECT_GE(ticks[2], 200ms);
}

TEST(AsioMainQueue, CancelledTimerDoesNotRunATickThatIsAlreadyDue) {
    AsioMainQueue queue;
    int ticks = 0;
    bool done = false;
    auto timer = queue.startRepeatingTimer(10ms, 10ms, [&] { ++ticks; });
    // Let the first deadline pass while the queue is busy, then cancel first.
    queue.async([&] {
        std::this_thread::sleep_for(50ms);
        timer->cancel();
        queue.asyncAfter(100ms, [&] { done = true; });
    });
    serveUntil(queue, done);
    EXPECT_EQ(ticks, 0);
}

TEST(SignalSource, SignalRunsItsHandlerOnTheQueueInsteadOfEndingTheProcess) {
    const auto outcome = runInChild([] {
        AsioMainQueue queue;
        // Must exist before the raise, or the default action of SIGTERM would end the child.
        SignalSource term(queue, SIGTERM, [] {
            noteCall("SIGTERM handled");
            exitProcess(0);
        });
        ::raise(SIGTERM);  // before the queue runs: handled once it does
        noteCall("still alive");
        queue.runForever();
    });
    EXPECT_EQ(outcome.calls, (std::vector<std::string>{"still alive", "SIGTERM handled"}));
    EXPECT_EQ(outcome.exitStatus, 0);
}

TEST(SignalSource, EveryArrivalIsReportedAndOtherSignalsKeepTheirDisposition) {
    const auto outcome = runInChild([] {
        AsioMainQueue queue;
        int arrivals = 0;
        // The handler raises SIGINT again while it is running: the first run notes "SIGINT 1" and
        // raises, the second notes "SIGINT 2" and exits.
        SignalSource interrupt(queue, SIGINT, [&] {
            noteCall("SIGINT " + std::to_string(++arrivals));
            if (arrivals == 2) {
                // A null new action makes sigaction only report the current disposition.
                struct sigaction current{};
                ::sigaction(SIGUSR1, nullptr, &current);
                noteCall(current.sa_handler == SIG_DFL ? "SIGUSR1 default" : "SIGUSR1 changed");
                ::sigaction(SIGTERM, nullptr, &current);
                noteCall(current.sa_handler == SIG_DFL ? "SIGTERM default" : "SIGTERM changed");
                exitProcess(0);
            }
            ::raise(SIGINT);
        });
        ::raise(SIGINT);
        queue.runForever();
    });
    EXPECT_EQ(outcome.calls,
              (std::vector<std::string>{"SIGINT 1", "SIGINT 2", "SIGUSR1 default", "SIGTERM default"}));
    EXPECT_EQ(outcome.exitStatus, 0);
}

}  // namespace
}  // namespace velmora::testing
