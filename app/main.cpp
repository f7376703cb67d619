#include <chrono>
#include <exception>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/dictation_startup.h"
#include "app/options.h"
#include "app/probe.h"
#include "app/tool_confinement.h"
#include "events/crash_record.h"
#include "events/emit.h"
#include "events/records.h"
#include "platform/audio/audio_client_files.h"
#include "platform/confinement/process_confinement.h"
#include "platform/system/held_stop_signals.h"
#include "platform/system/limit_signals.h"
#include "platform/system/locale.h"
#include "platform/system/process_exit.h"
#include "platform/system/stack_room.h"
#include "platform/system/standard_error.h"
#include "speech/engine_choice/local_speech_service.h"
#include "speech/engine_kit/library_messages.h"

namespace {

// A limit exhausted, or a confinement the kernel offers that could not be
// set up, before any run could start.
[[noreturn]] void failBeforeTheRun() {
    using namespace velmora;
    emit(records::error(codes::recognitionFailed, messages::recognitionStopped));
    awaitOutputWritten(std::chrono::seconds(1));
    exitProcess(1);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velmora;
    discardStandardError();
    makeStackRoom();
    writeRecordOnCrash();
    silenceLibraryMessages();
    ignoreLimitSignals();
    const pid_t host = ::getppid();
    try {
        // Before confinement, which lets these files be read.
        settleAudioClientFiles();
        // Before any outside input is read and before the run's threads
        // start; the probe is confined as the dictation is.
        const ProcessConfinement confinement = confineProcess(toolConfinementPolicy());
        const std::vector<std::string> arguments(argv, argv + argc);
        const Options options = settleOptions(arguments, currentLocale());
        if (options.probe) {
            // The probe handles no signal: the stop signals keep their default action.
            releaseStopSignals();
            LocalSpeechService speech;
            runProbe(speech, options.locale, confinement.holds());
        }
        if (!confinement.holds()) failBeforeTheRun();
        runDictation(options.locale, host);
    } catch (const std::exception&) {
        // No descriptor for the main queue, no memory, no thread.
        failBeforeTheRun();
    }
}
