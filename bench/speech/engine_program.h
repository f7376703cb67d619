#pragma once

#include <string>

#include "tests/speech/support/recordings.h"

namespace velmora::bench {

// What pocketsphinx's own command-line program makes of a recording.
std::string engineProgramTranscript(const testing::Recording& recording);

}  // namespace velmora::bench
