#pragma once

#include <string>
#include <string_view>

#include "platform/asio_main_queue.h"

namespace velmora {

// Whether a line read from standard input asks the run to stop.
bool isStopLine(std::string_view line);

// Splits standard input into lines as it arrives and spots the stop line.
class StopLineScanner {
public:
    // True once a line completed by `text` is the stop line.
    bool feed(std::string_view text);

private:
    std::string line_;
};

// Turns SIGTERM, then SIGINT, into stop requests run on the main queue. The
// sources live until the process exits.
void installSignalStopTriggers(AsioMainQueue& queue, const Work& requestStop);

// Reads standard input on a thread of its own until the stop line or the end
// of input, then submits one stop request to the main queue and ends. Returns
// once the reader has taken what was already waiting on the input.
void startControlReader(MainQueue& queue, Work requestStop);

}  // namespace velmora
