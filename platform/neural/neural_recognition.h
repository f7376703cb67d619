#pragma once

#include "platform/neural/neural_model_files.h"
#include "platform/neural/neural_settings.h"
#include "platform/recognition/recognition_worker.h"
#include "platform/recognition/speech_recognizer.h"

namespace velmora {

// Recognises the context's request with the neural engine, on the task's
// worker thread: loads the model, transcribes the audio as it comes, reports
// partial results and ends with one final result or one error.
void recognizeWithNeuralEngine(RecognitionContext& context, const NeuralModelFiles& files,
                               const NeuralSettings& settings);

// The recognizer for an installed neural model.
std::unique_ptr<SpeechRecognizer> neuralRecognizer(NeuralModelFiles files, NeuralSettings settings = {});

}  // namespace velmora
