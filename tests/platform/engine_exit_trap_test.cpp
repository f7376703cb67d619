/*
 * Runs std::exit in a child process, first on a thread that holds an EngineExitTrap and then on
 * one that holds none. The child's printed lines and exit status come back as the outcome, so a
 * real exit cannot end the test program itself.
 */
#include "platform/engine_exit_trap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <thread>

#include "tests/support/child_run.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// A generous bound that only catches a hang.
constexpr auto hang = 60s;

TEST(EngineExitTrap, AnExitOnATrappedThreadIsReportedAndTheProcessLivesOn) {
    const auto outcome = testing::runInChild([] {
        std::promise<void> reported;
        auto report = reported.get_future();
        std::thread([&reported] {
            // The promise carries the news to the child's main thread, because std::exit never
            // returns and leaves nothing after it to signal.
            const EngineExitTrap trap([&reported] { reported.set_value(); });
            std::exit(3);
        }).detach();
        std::cout << (report.wait_for(hang) == std::future_status::ready ? "reported" : "no report") << std::endl;
    });
    EXPECT_EQ(outcome.lines, std::vector<std::string>{"reported"});
    EXPECT_EQ(outcome.exitStatus, testing::stillRunningStatus);
    EXPECT_EQ(outcome.standardError, "");
}

TEST(EngineExitTrap, AnExitOnAnyOtherThreadProceeds) {
    const auto outcome = testing::runInChild([] {
        // The join ends the first trap's scope before the second thread exits. A trap that
        // outlived its thread would print "reported" and change the lines.
        std::thread([] { const EngineExitTrap trap([] { std::cout << "reported" << std::endl; }); }).join();
        std::thread([] { std::exit(3); }).join();
    });
    EXPECT_EQ(outcome.lines, std::vector<std::string>{});
    EXPECT_EQ(outcome.exitStatus, 3);
}

}  // namespace
}  // namespace velmora::testing
