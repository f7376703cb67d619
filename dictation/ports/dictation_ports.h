#pragma once

#include <functional>
#include <memory>

#include "dictation/ports/main_queue.h"
#include "dictation/ports/microphone.h"
#include "dictation/ports/permissions.h"
#include "dictation/ports/record_output.h"
#include "dictation/ports/speech_recognizer.h"

namespace velmora {

// Everything a dictation run needs from outside: the binary wires in the
// Linux services and the speech engines; tests wire in scripted fakes.
struct DictationPorts {
    MainQueue& mainQueue;
    MonotonicClock& clock;
    SpeechService& speech;
    Permissions& permissions;
    std::function<std::unique_ptr<Microphone>()> makeMicrophone;
    RecordOutput& output;
    ProcessExit& process;
};

}  // namespace velmora
