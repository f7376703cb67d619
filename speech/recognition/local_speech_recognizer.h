#pragma once

#include <functional>
#include <memory>

#include "dictation/ports/speech_recognizer.h"
#include "speech/recognition/recognition_worker.h"

namespace velmora {

// A recognizer for one installed model, whichever engine runs it: a check
// of whether the model's files can serve, the engine's recognition, run on
// each task's worker thread, and how its partial results settle. Holding
// one costs nothing: the model is loaded by each task, on the task's thread.
class LocalSpeechRecognizer final : public SpeechRecognizer {
public:
    LocalSpeechRecognizer(std::function<bool()> modelServes, WorkerRecognitionTask::Body recognize,
                          PartialStabilizerSettings partials);

    bool supportsOnDeviceRecognition() const override;
    bool isAvailable() const override;
    std::unique_ptr<RecognitionTask> recognitionTask(std::shared_ptr<RecognitionRequest> request,
                                                     RecognitionHandler handler) override;

private:
    std::function<bool()> modelServes_;
    WorkerRecognitionTask::Body recognize_;
    PartialStabilizerSettings partials_;
};

// The recognizer of an engine's installed model: `statusFault(files)` finds
// what keeps the files from serving, `recognize(context, files, settings)`
// runs a task, and `settings.partials` settle its partial results.
template <class Files, class Settings, class StatusFault, class Recognize>
std::unique_ptr<SpeechRecognizer> localSpeechRecognizer(Files files, Settings settings, StatusFault statusFault,
                                                        Recognize recognize) {
    return std::make_unique<LocalSpeechRecognizer>(
        [files, statusFault] { return !statusFault(files); },
        [files, settings, recognize](RecognitionContext& context) { recognize(context, files, settings); },
        settings.partials);
}

}  // namespace velmora
