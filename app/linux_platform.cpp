#include "app/linux_platform.h"

#include <cstdlib>

#include "platform/audio/capture_settings.h"
#include "platform/audio/linux_permissions.h"
#include "platform/audio/pulse_connection.h"
#include "platform/audio/pulse_microphone.h"
#include "platform/confinement/system_call_filter.h"
#include "platform/system/process_exit.h"
#include "platform/system/standard_output_records.h"
#include "platform/system/steady_monotonic_clock.h"
#include "speech/engine_choice/local_speech_service.h"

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

DictationPorts linuxPlatform(MainQueue& mainQueue) {
    static const CaptureSettings capture = captureSettings();
    static auto* clock = new SteadyMonotonicClock();
    static auto* speech = new LocalSpeechService();
    // One connection to the audio server: the microphone question is asked on
    // it, and capture reuses it. Once it is made, no thread may make another.
    static auto* audioServer = new PulseConnection(capture.answerTimeout, [] {
        return refuseNewConnections() || !systemCallFilterOffered();
    });
    static auto* permissions = new LinuxPermissions(*audioServer);
    static auto* output = new StandardOutputRecords();
    static auto* process = new ImmediateProcessExit();
    return DictationPorts{mainQueue, *clock, *speech, *permissions,
                          [] { return std::make_unique<PulseMicrophone>(*audioServer, capture); }, *output, *process};
}

}  // namespace velmora
