#include "app/control_reader.h"

#include <cerrno>
#include <exception>
#include <future>
#include <memory>
#include <thread>

#include <poll.h>
#include <unistd.h>

#include "app/stop_line_scanner.h"

namespace velmora {
namespace {

bool inputWaiting() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::poll(&input, 1, 0) > 0;
}

// Input set non-blocking (by the host, or left so on a shared terminal) has
// no data yet; it has not ended. Waits until it has something to say.
void awaitInput() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    while (::poll(&input, 1, -1) < 0 && errno == EINTR) {
    }
}

// Reads until the stop line or the end of input; announces once it has taken
// what was already waiting, within `maxBytes`.
void readUntilStop(std::promise<void>& caughtUp, std::size_t maxBytes) {
    bool announced = false;
    std::size_t bytesRead = 0;
    const auto announce = [&] {
        if (!announced) caughtUp.set_value();
        announced = true;
    };
    StopLineScanner scanner;
    char chunk[4096];
    for (;;) {
        if (!announced && (bytesRead >= maxBytes || !inputWaiting())) announce();
        const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            awaitInput();
            continue;
        }
        // The end of input and a read error stop the run like the stop line.
        if (count <= 0 || scanner.feed(std::string_view(chunk, static_cast<std::size_t>(count)))) break;
        bytesRead += static_cast<std::size_t>(count);
    }
    announce();
}

}  // namespace

void startControlReader(MainQueue& queue, Work requestStop, const ControlInputCatchUp& catchUp) {
    auto caughtUp = std::make_shared<std::promise<void>>();
    auto caughtUpFuture = caughtUp->get_future();
    std::thread([&queue, requestStop = std::move(requestStop), caughtUp, maxBytes = catchUp.maxBytes] {
        try {
            readUntilStop(*caughtUp, maxBytes);
        } catch (const std::exception&) {
            // Out of memory for a line: the input can no more be read than
            // after a read error.
        }
        queue.async(requestStop);
    }).detach();
    // A stop line already waiting when the tool starts is queued before `begin`.
    caughtUpFuture.wait_for(catchUp.maxWait);
}

}  // namespace velmora
