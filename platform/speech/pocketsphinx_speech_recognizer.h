#pragma once

#include "platform/speech/decoder_settings.h"
#include "platform/speech/model_files.h"
#include "platform/speech_recognizer.h"

namespace velmora {

// A recognizer for one installed model, decoding with `settings`. Holding one
// costs nothing: the model is loaded by each task, on the task's thread.
class PocketsphinxSpeechRecognizer final : public SpeechRecognizer {
public:
    explicit PocketsphinxSpeechRecognizer(ModelFiles files, DecoderSettings settings = {});

    bool supportsOnDeviceRecognition() const override;
    bool isAvailable() const override;
    std::unique_ptr<RecognitionTask> recognitionTask(std::shared_ptr<RecognitionRequest> request,
                                                     RecognitionHandler handler) override;

private:
    ModelFiles files_;
    DecoderSettings settings_;
};

}  // namespace velmora
