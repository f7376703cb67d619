#pragma once

#include <cstddef>

namespace velmora {

// What the main thread and every thread the libraries start may use of
// stack: ONNX Runtime and the speech engines recurse and keep buffers there.
inline constexpr std::size_t neededStack = 8 << 20;

// A host's small stack limit (RLIMIT_STACK) would overflow a stack mid-run
// and end the process without a record. Raises the soft limit to
// `neededStack` where the hard one allows it (the main thread's stack grows
// up to it), and gives threads started from now on stacks of at least
// `neededStack` whatever the limit was when the process started (the C
// library sized them from it). Call first in main, before any thread starts.
void makeStackRoom();

}  // namespace velmora
