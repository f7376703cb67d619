#pragma once

#include "platform/locale.h"

namespace velmora {

// Creates the one dictation for `locale`, installs the stop triggers, submits
// `begin` and hands the main thread to the main queue. Never returns: the run
// exits the process after its last record.
[[noreturn]] void runDictation(const Locale& locale);

}  // namespace velmora
