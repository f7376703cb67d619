#include <string>
#include <vector>

#include <unistd.h>

#include "app/dictation_startup.h"
#include "app/options.h"
#include "app/probe.h"
#include "platform/held_stop_signals.h"
#include "platform/speech/pocketsphinx_speech_service.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const pid_t host = ::getppid();
    const std::vector<std::string> arguments(argv, argv + argc);
    const Options options = settleOptions(arguments, currentLocale());
    if (options.probe) {
        // The probe handles no signal: the stop signals keep their default action.
        releaseStopSignals();
        PocketsphinxSpeechService speech;
        runProbe(speech, options.locale);
    }
    runDictation(options.locale, host);
}
