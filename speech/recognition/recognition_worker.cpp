#include "speech/recognition/recognition_worker.h"

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "platform/system/engine_exit_trap.h"
#include "platform/system/steady_seconds.h"
#include "speech/text/spoken_words.h"

namespace velmora {

bool RecognitionContext::reportPartial(std::string_view text, bool isRevision,
                                       std::optional<double> heardSecondsAgo) {
    if (!request().shouldReportPartialResults()) return true;
    const std::string& shown = stabilizer_.show(onlySpokenWords(text), isRevision, steadySeconds());
    // A revision that knows when its speech was heard places the pause,
    // its words changed or not.
    if (shown == shown_ && !(isRevision && heardSecondsAgo)) return !isCancelled();
    auto words = transcriptWords(shown);
    const bool hasNewWords = !isRevision && words != shownWords_;
    shown_ = shown;
    shownWords_ = std::move(words);
    return deliver(RecognitionResult{{shown_}, false, isRevision, hasNewWords, heardSecondsAgo}, std::nullopt);
}

bool RecognitionContext::reportSpeechHeard(double heardSecondsAgo) {
    if (!request().shouldReportPartialResults() || shown_.empty()) return !isCancelled();
    return deliver(RecognitionResult{{shown_}, false, true, false, heardSecondsAgo}, std::nullopt);
}

void RecognitionContext::finish(std::string_view text, const std::optional<std::string>& captureFailure) {
    auto transcript = onlySpokenWords(text);
    if (captureFailure && transcriptWords(transcript).empty()) {
        deliver(std::nullopt, RecognitionError{"Audio capture failed: " + *captureFailure, *captureFailure});
        return;
    }
    deliver(RecognitionResult{{std::move(transcript)}, true}, std::nullopt);
}

struct WorkerRecognitionTask::Work final : RecognitionContext {
    Work(std::shared_ptr<RecognitionRequest> request, RecognitionHandler handler, Body body,
         PartialStabilizerSettings partials)
        : RecognitionContext(partials), request_(std::move(request)), handler(std::move(handler)), body(std::move(body)) {}

    std::shared_ptr<RecognitionRequest> request_;
    RecognitionHandler handler;
    Body body;

    // Held while the handler runs, so cancel() returns only after a call in
    // progress; recursive because the handler may itself cancel.
    std::recursive_mutex mutex;
    // Set under `mutex` by cancel(), on any thread; read by the worker
    // without it too, often, while it decodes.
    std::atomic<bool> cancelled = false;
    // Whether the worker has returned, or was parked after the engine called
    // exit() on it; the owner waits for one of the two.
    bool finished = false;
    bool parked = false;
    std::condition_variable_any ended;
    // The worker delivers every result; this lets that be asserted.
    std::thread::id workerThread;

    RecognitionRequest& request() override { return *request_; }
    bool isCancelled() const override { return cancelled; }

    bool deliver(std::optional<RecognitionResult> result, std::optional<RecognitionError> error) override {
        assert(std::this_thread::get_id() == workerThread);
        std::lock_guard lock(mutex);
        if (cancelled) return false;
        handler(std::move(result), std::move(error));
        return true;
    }

    // The whole of the worker's time is spent in or around engine calls, so
    // the trap covers all of it. The parked worker keeps whatever it held, so
    // no other model loads in this process, which ends soon after through its
    // own path.
    void run() {
        workerThread = std::this_thread::get_id();
        {
            const EngineExitTrap trap([this] {
                {
                    std::lock_guard lock(mutex);
                    parked = true;
                }
                ended.notify_all();
                fail("The speech engine stopped on a fatal error.");
            });
            try {
                body(*this);
            } catch (const std::exception&) {
                // Memory or threads ran out in our own code around the engine.
                fail("The speech engine ran out of resources.");
            }
        }
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        ended.notify_all();
    }
};

WorkerRecognitionTask::WorkerRecognitionTask(std::shared_ptr<RecognitionRequest> request,
                                             RecognitionHandler handler, Body body,
                                             PartialStabilizerSettings partials)
    : work_(std::make_shared<Work>(std::move(request), std::move(handler), std::move(body), partials)),
      worker_([work = work_] { work->run(); }) {}

WorkerRecognitionTask::~WorkerRecognitionTask() {
    cancel();
    if (worker_.get_id() == std::this_thread::get_id()) {
        worker_.detach();
        return;
    }
    // A parked worker never returns; it is left to the end of the process.
    std::unique_lock lock(work_->mutex);
    work_->ended.wait(lock, [this] { return work_->finished || work_->parked; });
    const bool parked = work_->parked;
    lock.unlock();
    if (parked) {
        worker_.detach();
    } else {
        worker_.join();
    }
}

void WorkerRecognitionTask::cancel() {
    {
        std::lock_guard lock(work_->mutex);
        work_->cancelled = true;
    }
    work_->request_->interrupt();
}

}  // namespace velmora
