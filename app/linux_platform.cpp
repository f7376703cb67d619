#include "app/linux_platform.h"

#include <cstdlib>

#include "platform/audio/capture_settings.h"
#include "platform/audio/linux_permissions.h"
#include "platform/audio/pulse_microphone.h"
#include "platform/audio/pulse_connection.h"
#include "platform/confinement/system_call_filter.h"
#include "platform/speech_service/local_speech_service.h"
#include "platform/system/system_calendar_clock.h"

namespace velmora {

namespace {

// PULSE_SOURCE names another microphone than the server's default, as for
// every PulseAudio client.
CaptureSettings captureSettings() {
    CaptureSettings settings;
    if (const char* source = std::getenv("PULSE_SOURCE")) settings.source = source;
    return settings;
}

}  // namespace

PlatformServices linuxPlatform(MainQueue& mainQueue) {
    static const CaptureSettings capture = captureSettings();
    static auto* clock = new SystemCalendarClock();
    static auto* speech = new LocalSpeechService();
    // One connection to the audio server: the microphone question is asked on
    // it, and capture reuses it. Once it is made, no thread may make another.
    static auto* audioServer = new PulseConnection(capture.answerTimeout, [] {
        return refuseNewConnections() || !systemCallFilterOffered();
    });
    static auto* permissions = new LinuxPermissions(*audioServer);
    return PlatformServices{mainQueue, *clock, *speech, *permissions,
                            [] { return std::make_unique<PulseMicrophone>(*audioServer, capture); }};
}

}  // namespace velmora
