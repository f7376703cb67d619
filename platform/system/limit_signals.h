#pragma once

namespace velmora {

// Under a file size limit (RLIMIT_FSIZE) the kernel sends SIGXFSZ to a thread
// that grows a file past it, and under a CPU time limit (RLIMIT_CPU) SIGXCPU
// once the soft limit is used up; both signals' default action ends the
// process without a word. libpulse grows a file of its own on connecting (its
// shared memory pool, a memfd), so a host's small file size limit would kill
// every run. Ignored, the growth fails with EFBIG instead, which the library
// reports or works around like any other failure, and the run goes on past
// the soft CPU limit (the hard one still kills it, as nothing can prevent).
// Call on the main thread before other threads start; the tool never
// executes another program, so no child inherits the ignored signals.
void ignoreLimitSignals();

}  // namespace velmora
