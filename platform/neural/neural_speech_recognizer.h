#pragma once

#include "platform/neural/neural_model_files.h"
#include "platform/neural/neural_settings.h"
#include "platform/recognition/speech_recognizer.h"

namespace velmora {

// A recognizer for one installed neural model. Holding one costs nothing:
// the model is loaded by each task, on the task's thread.
class NeuralSpeechRecognizer final : public SpeechRecognizer {
public:
    explicit NeuralSpeechRecognizer(NeuralModelFiles files, NeuralSettings settings = {});

    bool supportsOnDeviceRecognition() const override;
    bool isAvailable() const override;
    std::unique_ptr<RecognitionTask> recognitionTask(std::shared_ptr<RecognitionRequest> request,
                                                     RecognitionHandler handler) override;

private:
    NeuralModelFiles files_;
    NeuralSettings settings_;
};

}  // namespace velmora
