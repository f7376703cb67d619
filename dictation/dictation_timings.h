#pragma once

#include <chrono>

namespace velmora {

// How long a run waits, in one place; tests set their own.
struct DictationTimings {
    // Without new words for this long after some speech: one "silence".
    std::chrono::milliseconds silenceThreshold{2000};
    // How long after a stop the recognizer has to deliver its final result.
    std::chrono::milliseconds forcedFinish{5000};
    // How long the terminal record may wait for a host that has stopped
    // reading before the process exits without it.
    std::chrono::milliseconds terminalRecordWait{1000};
    // How often the main queue looks whether the host is still there.
    std::chrono::milliseconds parentWatch{500};
};

}  // namespace velmora
