#pragma once

#include <memory>
#include <thread>

#include "platform/speech/decoder_settings.h"
#include "platform/speech/model_files.h"
#include "platform/speech_recognizer.h"

namespace velmora {

// Recognises one request on a worker thread of its own, which also loads the
// model, so starting a task costs the caller nothing. Audio appended while
// the model loads waits in the request.
class PocketsphinxRecognitionTask final : public RecognitionTask {
public:
    PocketsphinxRecognitionTask(ModelFiles files, DecoderSettings settings,
                                std::shared_ptr<RecognitionRequest> request, RecognitionHandler handler);
    ~PocketsphinxRecognitionTask() override;
    PocketsphinxRecognitionTask(const PocketsphinxRecognitionTask&) = delete;
    PocketsphinxRecognitionTask& operator=(const PocketsphinxRecognitionTask&) = delete;

    void cancel() override;

private:
    struct Work;

    // Shared with the worker, which may outlive this object when the last
    // reference to the task is dropped inside the handler.
    std::shared_ptr<Work> work_;
    std::thread worker_;
};

}  // namespace velmora
