/*
 * Checks that an EngineExitTrap stops a library's exit call on the thread that holds it and leaves
 * such calls on other threads alone. Each test body runs in a child process, since an exit that
 * goes through would end the test program; the parent then compares the child's output and exit
 * status.
 */
#include "platform/system/engine_exit_trap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <thread>

#include <unistd.h>

#include "tests/support/child_run.h"
#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// A generous bound that only catches a hang.
constexpr auto hang = 60s;

// exit() as pocketsphinx calls it, _Exit() as sherpa-onnx does, _exit() as
// ONNX Runtime does.
struct ExitCall : NamedCase {
    void (*call)(int status);
};

class TrappedExits : public ::testing::TestWithParam<ExitCall> {};

TEST_P(TrappedExits, AnExitOnATrappedThreadIsReportedAndTheProcessLivesOn) {
    const auto outcome = testing::runInChild([] {
        std::promise<void> reported;
        auto report = reported.get_future();
        // Detached, as the trapped call is not expected to return and a join could wait forever.
        std::thread([&reported] {
            const EngineExitTrap trap([&reported] { reported.set_value(); });
            GetParam().call(3);
        }).detach();
        // Printed by the child's main thread, which shows that the process outlived the call.
        std::cout << (report.wait_for(hang) == std::future_status::ready ? "reported" : "no report") << std::endl;
    });
    EXPECT_EQ(outcome.lines, std::vector<std::string>{"reported"});
    EXPECT_EQ(outcome.exitStatus, testing::stillRunningStatus);
    EXPECT_EQ(outcome.standardError, "");
}

TEST_P(TrappedExits, AnExitOnAnyOtherThreadProceeds) {
    const auto outcome = testing::runInChild([] {
        // This trap is gone, with its thread, before the exit below; its report would show up as
        // an output line.
        std::thread([] { const EngineExitTrap trap([] { std::cout << "reported" << std::endl; }); }).join();
        std::thread([] { GetParam().call(3); }).join();
    });
    EXPECT_EQ(outcome.lines, std::vector<std::string>{});
    EXPECT_EQ(outcome.exitStatus, 3);
}

INSTANTIATE_TEST_SUITE_P(Exits, TrappedExits,
                         ::testing::Values(ExitCall{"exit", [](int status) { std::exit(status); }},
                                           ExitCall{"underscore_exit", [](int status) { ::_exit(status); }},
                                           ExitCall{"capital_exit", [](int status) { std::_Exit(status); }}),
                         caseName);

}  // namespace
}  // namespace velmora::testing
