#include "app/stop_triggers.h"

#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/signal_source.h"
#include "platform/unicode_text.h"

namespace velmora {
namespace {

// Kept for the life of the process: nothing removes or cancels a source.
std::vector<std::unique_ptr<SignalSource>>& signalSources() {
    static auto* sources = new std::vector<std::unique_ptr<SignalSource>>();
    return *sources;
}

}  // namespace

bool isStopLine(std::string_view line) { return trimWhitespace(line) == "stop"; }

void installSignalStopTriggers(AsioMainQueue& queue, const Work& requestStop) {
    for (const int signal : {SIGTERM, SIGINT}) {
        signalSources().push_back(std::make_unique<SignalSource>(queue, signal, requestStop));
    }
}

void startControlReader(MainQueue& queue, Work requestStop) {
    std::thread([&queue, requestStop = std::move(requestStop)] {
        std::string line;
        // A read error ends the loop like the end of input does.
        while (std::getline(std::cin, line)) {
            if (isStopLine(line)) break;
        }
        queue.async(requestStop);
    }).detach();
}

}  // namespace velmora
