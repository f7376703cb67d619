#pragma once

#include "dictation/ports/dictation_ports.h"

namespace velmora {

// The Linux services a run uses: the local speech engines, PulseAudio for the
// microphone, standard output for the records. They live as long as the process.
DictationPorts linuxPlatform(MainQueue& mainQueue);

}  // namespace velmora
