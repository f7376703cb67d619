#include "platform/speech/pocketsphinx_recognition_task.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

#include "platform/speech/audio_converter.h"
#include "platform/speech/engine_exit_trap.h"
#include "platform/speech/utterance_segmenter.h"

namespace velmora {

namespace {

// 64 ms at 16 kHz: how often pauses are looked for and partial results made,
// also when a backlog is taken at once.
constexpr std::size_t chunkSamples = 1024;

}  // namespace

struct PocketsphinxRecognitionTask::Work {
    ModelFiles files;
    DecoderSettings settings;
    std::shared_ptr<RecognitionRequest> request;
    RecognitionHandler handler;

    // Held while the handler runs, so cancel() returns only after a call in
    // progress; recursive because the handler may itself cancel.
    std::recursive_mutex mutex;
    // Set under `mutex` by cancel(), on any thread; read by the worker
    // without it too, often, during a second pass.
    std::atomic<bool> cancelled = false;
    // Whether the worker has returned, or was parked after the engine called
    // exit() on it; the owner waits for one of the two.
    bool finished = false;
    bool parked = false;
    std::condition_variable_any ended;

    // Everything below is for the worker thread only, which delivers every
    // result; `workerThread` lets that be asserted.
    std::thread::id workerThread;
    std::string reported;  // the last partial result's text

    void runTrapped();
    void run();
    bool decode(UtteranceSegmenter& segmenter);
    // Runs the second pass when the last chunk ended an utterance.
    bool reviseEndedUtterance(UtteranceSegmenter& segmenter);
    // A partial result when the transcript changed since the last one.
    bool reportChange(const UtteranceSegmenter& segmenter, bool isRevision);
    bool isCancelled() const { return cancelled; }
    // False once cancelled: nothing is delivered then, and the work stops.
    bool deliver(std::optional<RecognitionResult> result, std::optional<RecognitionError> error);
    void fail(std::string description) { deliver(std::nullopt, RecognitionError{std::move(description)}); }
};

// The whole of the worker's time is spent in or around engine calls, so the
// trap covers all of it. An engine exit is reported as a load failure is; the
// parked worker keeps whatever it held, the decoder creation lock included
// when the exit came while loading, so no other model loads in this process,
// which ends soon after through its own path.
void PocketsphinxRecognitionTask::Work::runTrapped() {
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
            run();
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

void PocketsphinxRecognitionTask::Work::run() {
    auto loaded = Decoder::load(files, settings);
    if (!loaded.decoder) return fail(loaded.error);
    if (isCancelled()) return;
    UtteranceSegmenter segmenter(std::move(loaded.decoder), settings);
    if (!segmenter.start()) return fail("The speech engine could not start decoding.");
    if (!decode(segmenter)) return;
    const auto text = segmenter.transcript().formatted(request->capitalises());
    deliver(RecognitionResult{{text}, true}, std::nullopt);
}

// True when all audio was decoded and the final result is due.
bool PocketsphinxRecognitionTask::Work::decode(UtteranceSegmenter& segmenter) {
    AudioConverter converter;
    RecognitionRequest::Audio audio;
    std::vector<std::int16_t> converted;

    while (request->take(audio)) {
        if (audio.failure) {
            deliver(std::nullopt, RecognitionError{"Audio capture failed: " + *audio.failure, *audio.failure});
            return false;
        }
        converted.clear();
        if (!converter.convert(audio.samples, audio.format, converted)) {
            fail("The captured audio format cannot be converted for the speech engine.");
            return false;
        }
        if (audio.ended) converter.drain(converted);

        for (std::size_t offset = 0; offset < converted.size(); offset += chunkSamples) {
            if (isCancelled()) return false;
            const auto length = std::min(chunkSamples, converted.size() - offset);
            if (!segmenter.process(std::span(converted).subspan(offset, length))) {
                fail("The speech engine failed while decoding.");
                return false;
            }
            // An utterance that has just ended has its first-pass words now:
            // no new speech was heard, as with its second pass.
            if (!reportChange(segmenter, segmenter.revisionDue())) return false;
            if (!reviseEndedUtterance(segmenter)) return false;
        }

        if (audio.ended) {
            if (segmenter.finish()) return true;
            fail("The speech engine failed while finishing the last utterance.");
            return false;
        }
    }
    return false;
}

bool PocketsphinxRecognitionTask::Work::reviseEndedUtterance(UtteranceSegmenter& segmenter) {
    if (!segmenter.revisionDue()) return true;
    const double appendedBefore = request->secondsAppended();
    const bool endedBefore = request->audioEnded();
    const auto givesWay = [&] {
        return isCancelled() || (!endedBefore && request->audioEnded()) ||
               request->secondsAppended() - appendedBefore > settings.secondPassGivesWayAfterSeconds;
    };
    if (!segmenter.reviseEndedUtterance(givesWay)) {
        if (!isCancelled()) fail("The speech engine failed while decoding.");
        return false;
    }
    return reportChange(segmenter, true);
}

// The first words of all are news even when a revision brings them.
bool PocketsphinxRecognitionTask::Work::reportChange(const UtteranceSegmenter& segmenter, bool isRevision) {
    if (!request->shouldReportPartialResults()) return true;
    auto text = segmenter.transcript().formatted(request->capitalises());
    if (text == reported) return true;
    const bool revisesWordsReported = isRevision && !reported.empty();
    reported = text;
    return deliver(RecognitionResult{{std::move(text)}, false, revisesWordsReported}, std::nullopt);
}

bool PocketsphinxRecognitionTask::Work::deliver(std::optional<RecognitionResult> result,
                                               std::optional<RecognitionError> error) {
    assert(std::this_thread::get_id() == workerThread);
    std::lock_guard lock(mutex);
    if (cancelled) return false;
    handler(std::move(result), std::move(error));
    return true;
}

PocketsphinxRecognitionTask::PocketsphinxRecognitionTask(ModelFiles files, DecoderSettings settings,
                                                         std::shared_ptr<RecognitionRequest> request,
                                                         RecognitionHandler handler)
    : work_(std::make_shared<Work>(std::move(files), settings, std::move(request), std::move(handler))),
      worker_([work = work_] { work->runTrapped(); }) {}

PocketsphinxRecognitionTask::~PocketsphinxRecognitionTask() {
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

void PocketsphinxRecognitionTask::cancel() {
    {
        std::lock_guard lock(work_->mutex);
        work_->cancelled = true;
    }
    work_->request->interrupt();
}

}  // namespace velmora
