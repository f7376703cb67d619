#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "dictation/ports/speech_recognizer.h"

namespace velmora::testing {

// Records every handler call of a recognition task, to be checked from the
// test's own thread.
class ResultLog {
public:
    struct Call {
        std::optional<RecognitionResult> result;
        std::optional<RecognitionError> error;
        std::chrono::steady_clock::time_point at;
        bool isFinal() const { return result && result->isFinal; }
        bool isPartial() const { return result && !result->isFinal; }
        bool isRevision() const { return isPartial() && result->isRevision; }
    };

    ResultLog();

    // Hand this to the task; it may outlive the log.
    RecognitionHandler handler() const;

    // False when the timeout passed first.
    bool waitForPartial(std::chrono::seconds timeout) const;
    // Waits for a final result or an error.
    bool waitForEnd(std::chrono::seconds timeout) const;

    std::vector<Call> calls() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace velmora::testing
