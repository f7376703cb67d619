#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velmora::testing {

// What a host sees of a run: the lines on standard output, the exit status and
// standard error, plus the platform calls the fakes noted on their own channel.
struct ChildOutcome {
    std::vector<std::string> lines;
    std::vector<std::string> calls;
    std::string standardError;
    int exitStatus = -1;  // -1: killed by a signal
};

// The status of a child whose body returned without the process exiting.
inline constexpr int stillRunningStatus = 77;

// Runs `body` in a forked child with standard output and error captured, so
// the real record writer and the real process exit are what the test sees.
ChildOutcome runInChild(const std::function<void()>& body);

// Notes a platform call for the parent; a no-op outside runInChild.
void noteCall(const std::string& call);

}  // namespace velmora::testing
