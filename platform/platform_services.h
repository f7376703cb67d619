#pragma once

#include <functional>
#include <memory>

#include "platform/microphone.h"
#include "platform/main_queue.h"
#include "platform/permissions.h"
#include "platform/speech_recognizer.h"

namespace velmora {

// Everything a dictation run needs from the platform. The binary wires in the
// Linux services; tests wire in scripted fakes.
struct PlatformServices {
    MainQueue& mainQueue;
    CalendarClock& clock;
    SpeechService& speech;
    Permissions& permissions;
    std::function<std::unique_ptr<Microphone>()> makeMicrophone;
};

}  // namespace velmora
