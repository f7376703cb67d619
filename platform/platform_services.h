#pragma once

#include <functional>
#include <memory>

#include "platform/audio/microphone.h"
#include "platform/system/main_queue.h"
#include "platform/audio/permissions.h"
#include "platform/recognition/speech_recognizer.h"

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
