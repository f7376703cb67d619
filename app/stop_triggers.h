#pragma once

#include "platform/asio_main_queue.h"

namespace velmora {

// Turns SIGTERM, then SIGINT, into stop requests run on the main queue. The
// sources live until the process exits.
void installSignalStopTriggers(AsioMainQueue& queue, const Work& requestStop);

}  // namespace velmora
