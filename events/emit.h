#pragma once

#include <chrono>
#include <functional>

#include "events/event_record.h"

namespace velmora {

// Queues `record` for standard output as one compact JSON object and a line
// feed, and returns at once: a host that stops reading never holds up the
// caller (see OutputWriter for what is dropped while it does). A record that
// cannot be encoded (a string that is not valid UTF-8) is dropped: nothing is
// written.
void emit(const EventRecord& record);

// Waits until every record emitted so far is written, at most `limit`; true
// when they all were. Called before the process exits.
bool awaitOutputWritten(std::chrono::steady_clock::duration limit);

// Runs `handler` once, on the writer's thread, when a write to standard
// output fails: nothing emitted afterwards is written.
void onOutputLost(std::function<void()> handler);

}  // namespace velmora
