#pragma once

#include "platform/pocketsphinx/decoder_settings.h"
#include "platform/pocketsphinx/pocketsphinx_model_files.h"
#include "platform/recognition/speech_recognizer.h"

namespace velmora {

// A recognizer for one installed model, decoding with `settings`. Holding one
// costs nothing: the model is loaded by each task, on the task's thread.
class PocketsphinxSpeechRecognizer final : public SpeechRecognizer {
public:
    explicit PocketsphinxSpeechRecognizer(PocketsphinxModelFiles files, DecoderSettings settings = {});

    bool supportsOnDeviceRecognition() const override;
    bool isAvailable() const override;
    std::unique_ptr<RecognitionTask> recognitionTask(std::shared_ptr<RecognitionRequest> request,
                                                     RecognitionHandler handler) override;

private:
    PocketsphinxModelFiles files_;
    DecoderSettings settings_;
};

}  // namespace velmora
