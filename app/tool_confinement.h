#pragma once

#include "platform/confinement/confinement_policy.h"

namespace velmora {

// What this tool reads once confined: the system's libraries, configuration
// and data (/usr, /etc, /proc, /sys and a few devices), the folders of the
// libraries it has loaded, its own installation, the model folders of every
// data directory (and the files their links point to), and the audio
// client's configuration and cookie. Nothing in the home folder besides.
ConfinementPolicy toolConfinementPolicy();

}  // namespace velmora
