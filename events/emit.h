#pragma once

#include "events/event_record.h"

namespace velmora {

// Writes `record` to standard output as one compact JSON object and a line
// feed, in a single write with no buffering of our own. A record that cannot
// be encoded (a string that is not valid UTF-8) is dropped: nothing is written.
void emit(const EventRecord& record);

}  // namespace velmora
