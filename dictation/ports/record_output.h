#pragma once

#include <chrono>

#include "events/event_record.h"

namespace velmora {

// Where the run's records go: standard output, through `emit`.
class RecordOutput {
public:
    virtual ~RecordOutput() = default;
    // Queues the record and returns at once.
    virtual void emit(const EventRecord& record) = 0;
    // Waits until every record emitted so far is written, at most `limit`;
    // true when they all were.
    virtual bool awaitWritten(std::chrono::steady_clock::duration limit) = 0;
    // Whether a write failed, so that what was emitted since went nowhere.
    virtual bool wasLost() const = 0;
};

// How the run ends the process, right after its terminal record.
class ProcessExit {
public:
    virtual ~ProcessExit() = default;
    [[noreturn]] virtual void exit(int status) = 0;
};

}  // namespace velmora
