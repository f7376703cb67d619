#pragma once

#include <string>

#include "tests/speech/support/recordings.h"

namespace velmora::bench {

// What pocketsphinx's own command-line program makes of a recording, and how
// long it took, model loading included.
struct ProgramRun {
    std::string transcript;
    double seconds = 0;
};

ProgramRun runEngineProgram(const testing::Recording& recording);

}  // namespace velmora::bench
