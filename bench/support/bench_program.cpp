/*
 * Reads a benchmark's count argument and checks that its microphone runs.
 */
#include "bench/support/bench_program.h"

#include <cstdio>
#include <cstdlib>

namespace velmora::bench {

// A first argument that is not a number gives 0, not `fallback`.
int countArgument(int argc, char** argv, int fallback) { return argc > 1 ? std::atoi(argv[1]) : fallback; }

bool microphoneStarted(const testing::VirtualMicrophone& microphone) {
    if (!microphone.started()) std::fprintf(stderr, "the virtual microphone did not start\n");
    return microphone.started();
}

}  // namespace velmora::bench
