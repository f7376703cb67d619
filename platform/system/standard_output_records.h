#pragma once

#include "dictation/ports/record_output.h"
#include "events/emit.h"

namespace velmora {

// A run's records go to standard output through `emit`, its one writer.
class StandardOutputRecords final : public RecordOutput {
public:
    void emit(const EventRecord& record) override { velmora::emit(record); }
    bool awaitWritten(std::chrono::steady_clock::duration limit) override { return awaitOutputWritten(limit); }
    bool wasLost() const override { return outputWasLost(); }
};

}  // namespace velmora
