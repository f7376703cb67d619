#pragma once

#include "platform/system/asio_main_queue.h"

namespace velmora {

// Turns SIGTERM, SIGINT and SIGHUP (the session that started us is ending)
// into stop requests run on the main queue. The sources live until the process
// exits.
void installSignalStopTriggers(AsioMainQueue& queue, const Work& requestStop);

}  // namespace velmora
