/*
 * Reads the system's wall clock, which can jump backwards when it is set.
 */
#pragma once

#include "platform/system/main_queue.h"

namespace velmora {

class SystemCalendarClock final : public CalendarClock {
public:
    std::chrono::system_clock::time_point now() override { return std::chrono::system_clock::now(); }
};

}  // namespace velmora
