#pragma once

#include "tests/support/virtual_microphone.h"

namespace velmora::bench {

// The count a benchmark's first argument gives (minutes, runs), or `fallback`
// without one.
int countArgument(int argc, char** argv, int fallback);

// Whether the benchmark's virtual microphone started; says so on standard
// error when not.
bool microphoneStarted(const testing::VirtualMicrophone& microphone);

}  // namespace velmora::bench
