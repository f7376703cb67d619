#pragma once

namespace velmora {

// A fault that ends the process (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT:
// a library's bug, a stack overflow, an abort()) ends the run with the
// record "recognition_failed" and exit status 1, instead of no record at
// all: the handler runs on an alternate stack of the calling thread, so an
// overflowed stack can still be handled there, writes a line built in advance
// with one write(2), and exits with _exit semantics. It writes nothing when a
// terminal record was already emitted, or when a line is half-written on
// standard output (a record after it would be a broken line); then only the
// exit status tells. Threads other than the caller handle their faults on
// their own stack. Call on the main thread before other threads start.
void writeRecordOnCrash();

}  // namespace velmora
