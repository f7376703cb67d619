#include "app/linux_platform.h"

#include "platform/audio/linux_permissions.h"
#include "platform/audio/pulse_audio_engine.h"
#include "platform/speech/pocketsphinx_speech_service.h"
#include "platform/system_calendar_clock.h"

namespace velmora {

PlatformServices linuxPlatform(MainQueue& mainQueue) {
    static auto* clock = new SystemCalendarClock();
    static auto* speech = new PocketsphinxSpeechService();
    static auto* permissions = new LinuxPermissions();
    return PlatformServices{mainQueue, *clock, *speech, *permissions,
                            [] { return std::make_unique<PulseAudioEngine>(); }};
}

}  // namespace velmora
