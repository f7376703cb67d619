#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dictation/ports/speech_recognizer.h"
#include "speech/text/partial_stabilizer.h"

namespace velmora {

// What an engine's recognition body sees of its task, on the task's own
// thread: the request, and the one way out for results and errors.
class RecognitionContext {
public:
    explicit RecognitionContext(PartialStabilizerSettings partials = {}) : stabilizer_(partials) {}
    virtual ~RecognitionContext() = default;
    virtual RecognitionRequest& request() = 0;
    virtual bool isCancelled() const = 0;
    // False once cancelled: nothing is delivered then, and the body stops.
    virtual bool deliver(std::optional<RecognitionResult> result, std::optional<RecognitionError> error) = 0;
    void fail(std::string description) { deliver(std::nullopt, RecognitionError{std::move(description)}); }
    // Every engine's words pass through here, and only the spoken ones go
    // on (`onlySpokenWords`): no record carries a symbol or a sound label.
    //
    // The final result once the audio ended. Audio that ended in a capture
    // failure still gives the words heard before it; with none, the failure
    // is the outcome.
    void finish(std::string_view transcript, const std::optional<std::string>& captureFailure);
    // A partial result with the whole transcript, after every decode:
    // `isRevision` when the decode only revised an utterance that had ended.
    // The words the decodes have not settled on yet are held back
    // (`PartialStabilizer`); only a change of what a reader sees is
    // delivered, and it says whether it brings new words and, where the
    // engine knows it, how long ago their speech was heard. A revision that
    // knows that is delivered changed or not: it places the pause.
    bool reportPartial(std::string_view text, bool isRevision,
                       std::optional<double> heardSecondsAgo = std::nullopt);
    // Speech was last heard `heardSecondsAgo` before, and no decode has shown
    // its words yet (the speech ended and the decode that revises the words
    // is under way, or the speaker talks on between decodes): the words as
    // shown, as a revision that places the pause, so the pause is timed from
    // the speech even when its words come only with a later decode. Nothing
    // before any words are shown.
    bool reportSpeechHeard(double heardSecondsAgo);

private:
    PartialStabilizer stabilizer_;
    std::string shown_;                       // the last partial delivered
    std::vector<TranscriptWord> shownWords_;  // and its words
};

// A recognition task that runs an engine's body on a worker thread of its
// own, which also loads the model, so starting a task costs the caller
// nothing. Audio appended while the model loads waits in the request.
//
// The body runs inside an EngineExitTrap: an engine that calls exit() on the
// worker is reported as a failed load, and the worker is parked for good.
class WorkerRecognitionTask final : public RecognitionTask {
public:
    using Body = std::function<void(RecognitionContext&)>;

    WorkerRecognitionTask(std::shared_ptr<RecognitionRequest> request, RecognitionHandler handler, Body body,
                          PartialStabilizerSettings partials = {});
    ~WorkerRecognitionTask() override;
    WorkerRecognitionTask(const WorkerRecognitionTask&) = delete;
    WorkerRecognitionTask& operator=(const WorkerRecognitionTask&) = delete;

    void cancel() override;

private:
    struct Work;

    // Shared with the worker, which may outlive this object when the last
    // reference to the task is dropped inside the handler.
    std::shared_ptr<Work> work_;
    std::thread worker_;
};

}  // namespace velmora
