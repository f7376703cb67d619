#include "app/probe.h"

#include "events/emit.h"
#include "events/records.h"
#include "platform/confinement/system_call_filter.h"
#include "platform/system/process_exit.h"

namespace velmora {
namespace {

// A host that reads nothing for this long does not get the record.
constexpr auto probeRecordWait = std::chrono::seconds(1);

}  // namespace

void runProbe(SpeechService& speech, const Locale& locale, bool confined) {
    // Without seccomp there is no filter to add to.
    const bool sealed = refuseNewConnections() || !systemCallFilterOffered();
    const auto recognizer = speech.recognizer(locale);
    // A model whose files fail the cheap checks cannot run here.
    const bool onDevice = confined && sealed && recognizer && recognizer->supportsOnDeviceRecognition() &&
                          recognizer->isAvailable();
    emit(records::probe(recognizer != nullptr, onDevice, locale.identifier));
    awaitOutputWritten(probeRecordWait);
    exitProcess(0);
}

}  // namespace velmora
