#include "app/dictation_startup.h"

#include <exception>
#include <memory>

#include "app/control_reader.h"
#include "app/linux_platform.h"
#include "app/parent_watch.h"
#include "app/stop_triggers.h"
#include "dictation/dictation.h"
#include "events/emit.h"
#include "platform/system/asio_main_queue.h"
#include "platform/system/descriptor_headroom.h"
#include "platform/system/held_stop_signals.h"

namespace velmora {

namespace {

// What a run keeps open besides standard input, output and error: the main
// queue, the signals, the audio server, the speech model, the threads' own.
constexpr int runDescriptors = 12;

}  // namespace

void runDictation(const Locale& locale, pid_t host) {
    requireFreeDescriptors(runDescriptors);
    // Process-wide, never destroyed: the process only ends through an exit.
    static const DictationTimings timings;
    static auto* mainQueue = new AsioMainQueue();
    static auto* dictation = new std::shared_ptr<Dictation>(
        std::make_shared<Dictation>(locale, linuxPlatform(*mainQueue), timings));

    const Work requestStop = [] { (*dictation)->stop(); };
    onOutputLost([] { mainQueue->async([] { (*dictation)->outputLost(); }); });
    installSignalStopTriggers(*mainQueue, requestStop);
    // A signal held back since the start is reported now, as queue work.
    releaseStopSignals();
    startControlReader(*mainQueue, requestStop);
    watchParent(*mainQueue, host, timings.parentWatch, requestStop);
    mainQueue->async([] { (*dictation)->begin(); });
    for (;;) {
        try {
            mainQueue->runForever();
        } catch (const std::exception&) {
            mainQueue->async([] { (*dictation)->failOnExhaustedLimit(); });
        }
    }
}

}  // namespace velmora
