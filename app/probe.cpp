#include "app/probe.h"

#include "events/emit.h"
#include "events/records.h"
#include "platform/process_exit.h"

namespace velmora {

void runProbe(SpeechService& speech, const Locale& locale) {
    const auto recognizer = speech.recognizer(locale);
    const bool onDevice = recognizer && recognizer->supportsOnDeviceRecognition();
    emit(records::probe(recognizer != nullptr, onDevice, locale.identifier));
    exitProcess(0);
}

}  // namespace velmora
