#include <string>
#include <vector>

#include "app/dictation_startup.h"
#include "app/options.h"
#include "app/probe.h"
#include "platform/speech/pocketsphinx_speech_service.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const std::vector<std::string> arguments(argv, argv + argc);
    const Options options = settleOptions(arguments, currentLocale());
    if (options.probe) {
        PocketsphinxSpeechService speech;
        runProbe(speech, options.locale);
    }
    runDictation(options.locale);
}
