#include "app/stop_triggers.h"

#include <cerrno>
#include <csignal>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "platform/signal_source.h"
#include "platform/unicode_text.h"

namespace velmora {
namespace {

// Kept for the life of the process: nothing removes or cancels a source.
std::vector<std::unique_ptr<SignalSource>>& signalSources() {
    static auto* sources = new std::vector<std::unique_ptr<SignalSource>>();
    return *sources;
}

bool inputWaiting() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::poll(&input, 1, 0) > 0;
}

}  // namespace

bool isStopLine(std::string_view line) { return trimWhitespace(line) == "stop"; }

bool StopLineScanner::feed(std::string_view text) {
    for (const char c : text) {
        if (c != '\n') {
            line_.push_back(c);
            continue;
        }
        if (isStopLine(line_)) return true;
        line_.clear();
    }
    return false;
}

void installSignalStopTriggers(AsioMainQueue& queue, const Work& requestStop) {
    for (const int signal : {SIGTERM, SIGINT}) {
        signalSources().push_back(std::make_unique<SignalSource>(queue, signal, requestStop));
    }
}

void startControlReader(MainQueue& queue, Work requestStop) {
    auto caughtUp = std::make_shared<std::promise<void>>();
    auto caughtUpFuture = caughtUp->get_future();
    std::thread([&queue, requestStop = std::move(requestStop), caughtUp] {
        bool announced = false;
        const auto announce = [&] {
            if (!announced) caughtUp->set_value();
            announced = true;
        };
        StopLineScanner scanner;
        char chunk[4096];
        for (;;) {
            if (!announced && !inputWaiting()) announce();
            const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (count < 0 && errno == EINTR) continue;
            // The end of input and a read error stop the run like the stop line.
            if (count <= 0 || scanner.feed(std::string_view(chunk, static_cast<std::size_t>(count)))) break;
        }
        queue.async(requestStop);
        announce();
    }).detach();
    // A stop line already waiting when the tool starts is queued before `begin`.
    caughtUpFuture.wait();
}

}  // namespace velmora
