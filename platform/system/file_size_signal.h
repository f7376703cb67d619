#pragma once

namespace velmora {

// Under a file size limit (RLIMIT_FSIZE) the kernel sends SIGXFSZ to a thread
// that grows a file past it, and that signal's default action ends the
// process without a word. libpulse grows a file of its own on connecting (its
// shared memory pool, a memfd), so a host's small limit would kill every
// run. Ignored, the growth fails with EFBIG instead, which the library
// reports or works around like any other failure. Call on the main thread
// before other threads start; the tool never executes another program, so
// no child inherits the ignored signal.
void ignoreFileSizeSignal();

}  // namespace velmora
