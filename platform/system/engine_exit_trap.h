#pragma once

#include <functional>

namespace velmora {

// pocketsphinx and sphinxbase end the process with exit() on a fatal error,
// sherpa-onnx also with _Exit(), on whichever thread called into them. A thread
// that holds an EngineExitTrap turns such an exit into a report instead:
//
// - One exit handler is registered with atexit() for the whole process, when
//   the first trap is made.
// - glibc runs exit handlers on the thread that called exit(); the other
//   threads keep running meanwhile. When that thread holds a trap, the
//   handler runs the trap's report and then parks the thread for good,
//   never returning into exit() or the engine, so the process lives on and
//   ends through its own path (which uses _exit). On any other thread the
//   handler returns at once and the exit proceeds.
// - Handlers registered after this one, and the exiting thread's
//   thread_local destructors, have already run when the report does: the
//   report must not need them. Locks the engine held stay held.
// - _exit() and _Exit() run no exit handlers: this file defines both itself,
//   and the program's definitions are the ones every library's call reaches. On a
//   trapped thread it runs the same handler; elsewhere it ends the process
//   at once, as the C library's does.
// - A trap holds 8 MiB of address space back (not memory) and gives it up
//   before the report: an engine that ends the process because memory ran
//   out keeps what it took, and the report and the records after it need a
//   little.
// - One engine exit is trapped per process: exit() takes this handler off
//   its list before running it, and the handler lets go of the thread's
//   report before making it.
class EngineExitTrap {
public:
    // Marks the calling thread as inside the engine until destroyed.
    explicit EngineExitTrap(std::function<void()> report);
    ~EngineExitTrap();
    EngineExitTrap(const EngineExitTrap&) = delete;
    EngineExitTrap& operator=(const EngineExitTrap&) = delete;

private:
    std::function<void()> report_;
};

}  // namespace velmora
