#include "app/stop_triggers.h"

#include <csignal>
#include <memory>
#include <vector>

#include "platform/system/signal_source.h"

namespace velmora {
namespace {

// Kept for the life of the process: nothing removes or cancels a source.
std::vector<std::unique_ptr<SignalSource>>& signalSources() {
    static auto* sources = new std::vector<std::unique_ptr<SignalSource>>();
    return *sources;
}

}  // namespace

void installSignalStopTriggers(AsioMainQueue& queue, const Work& requestStop) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        signalSources().push_back(std::make_unique<SignalSource>(queue, signal, requestStop));
    }
}

}  // namespace velmora
