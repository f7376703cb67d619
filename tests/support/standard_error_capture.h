#pragma once

#include <functional>
#include <string>

namespace velmora::testing {

// Runs `work` with descriptor 2 pointed at a temporary file and returns what
// was written there, by anyone in the process; empty when nothing was.
std::string standardErrorDuring(const std::function<void()>& work);

}  // namespace velmora::testing
