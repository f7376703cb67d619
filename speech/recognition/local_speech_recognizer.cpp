/*
 * Joins a model check, an engine's recognition and its partial-result settings, all fixed at
 * construction, into one worker task per request.
 */
#include "speech/recognition/local_speech_recognizer.h"

namespace velmora {

LocalSpeechRecognizer::LocalSpeechRecognizer(std::function<bool()> modelServes, WorkerRecognitionTask::Body recognize,
                                             PartialStabilizerSettings partials)
    : modelServes_(std::move(modelServes)), recognize_(std::move(recognize)), partials_(partials) {}

// Every engine here runs on the computer itself.
bool LocalSpeechRecognizer::supportsOnDeviceRecognition() const { return true; }

// Runs the check on every call and keeps no answer here, so each call costs what modelServes_
// does.
bool LocalSpeechRecognizer::isAvailable() const { return modelServes_(); }

// Does not consult isAvailable() first. The request and handler are moved into the task, while
// recognize_ and partials_ stay for later ones.
std::unique_ptr<RecognitionTask> LocalSpeechRecognizer::recognitionTask(std::shared_ptr<RecognitionRequest> request,
                                                                        RecognitionHandler handler) {
    return std::make_unique<WorkerRecognitionTask>(std::move(request), std::move(handler), recognize_, partials_);
}

}  // namespace velmora
