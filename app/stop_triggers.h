#pragma once

#include <string_view>

#include "platform/asio_main_queue.h"

namespace velmora {

// Whether a line read from standard input asks the run to stop.
bool isStopLine(std::string_view line);

// Turns SIGTERM, then SIGINT, into stop requests run on the main queue. The
// sources live until the process exits.
void installSignalStopTriggers(AsioMainQueue& queue, const Work& requestStop);

// Reads standard input on a thread of its own until the stop line or the end
// of input, then submits one stop request to the main queue and ends.
void startControlReader(MainQueue& queue, Work requestStop);

}  // namespace velmora
