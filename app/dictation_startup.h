#pragma once

#include <sys/types.h>

#include "dictation/ports/locale_identifier.h"

namespace velmora {

// Creates the one dictation for `locale`, installs the stop triggers (the two
// signals, standard input, and `host` going away), submits `begin` and hands
// the main thread to the main queue. Never returns: the run exits the process
// after its last record.
[[noreturn]] void runDictation(const Locale& locale, pid_t host);

}  // namespace velmora
