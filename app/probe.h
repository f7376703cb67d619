#pragma once

#include "dictation/ports/locale_identifier.h"
#include "dictation/ports/speech_recognizer.h"

namespace velmora {

// Writes whether `speech` has a recognizer for `locale` and whether it runs on
// this computer (its model's files pass the checks of their status), as the
// one probe record, then exits with status 0.
[[noreturn]] void runProbe(SpeechService& speech, const Locale& locale);

}  // namespace velmora
