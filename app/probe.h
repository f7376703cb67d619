#pragma once

#include "dictation/ports/locale_identifier.h"
#include "dictation/ports/speech_recognizer.h"

namespace velmora {

// Writes whether `speech` has a recognizer for `locale` and whether it runs on
// this computer (its model's files pass the checks of their status, and the
// process is `confined` as far as the kernel offers), as the one probe
// record, then exits with status 0. The probe needs no connection: new ones
// are refused before the model's files are looked at.
[[noreturn]] void runProbe(SpeechService& speech, const Locale& locale, bool confined);

}  // namespace velmora
