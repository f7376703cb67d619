#pragma once

#include <chrono>
#include <functional>

#include "events/event_record.h"

namespace velmora {

// Queues `record` for standard output as one compact JSON object and a line
// feed, and returns at once: a host that stops reading never holds up the
// caller (see OutputWriter for what is dropped while it does). A record that
// cannot be encoded (a string that is not valid UTF-8) is dropped: nothing is
// written. Of the terminal records ("final", "error") only the first one
// emitted, or claimed, is written.
void emit(const EventRecord& record);

// Takes the one terminal record for the caller, who writes it itself: true
// once per process, false when a terminal record was emitted or claimed
// already. Async signal safe.
bool claimTerminalRecord();

// Whether a line is being written to standard output at this moment. Async
// signal safe.
bool outputLineUnderWay();

// Waits until every record emitted so far is written, at most `limit`; true
// when they all were. Called before the process exits.
bool awaitOutputWritten(std::chrono::steady_clock::duration limit);

// Whether a write to standard output has failed: what was emitted since is
// lost, the terminal record too.
bool outputWasLost();

// Runs `handler` once, on the writer's thread, when a write to standard
// output fails: nothing emitted afterwards is written.
void onOutputLost(std::function<void()> handler);

}  // namespace velmora
