#pragma once

#include "platform/platform_services.h"

namespace velmora {

// The Linux services a run uses: pocketsphinx for speech, PulseAudio for the
// microphone. They live as long as the process.
PlatformServices linuxPlatform(MainQueue& mainQueue);

}  // namespace velmora
