#pragma once

#include "dictation/ports/record_output.h"

namespace velmora {

// Ends the process at once with `status`. Other threads may still be running
// (the recognition worker, the audio thread, a reader blocked on standard
// input), so no static destructor or exit handler runs.
[[noreturn]] void exitProcess(int status);

// A run's exit: `exitProcess`.
class ImmediateProcessExit final : public ProcessExit {
public:
    [[noreturn]] void exit(int status) override { exitProcess(status); }
};

}  // namespace velmora
