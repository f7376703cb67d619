#pragma once

#include "dictation/ports/speech_recognizer.h"
#include "speech/moonshine/neural_model_files.h"
#include "speech/recognition/recognition_worker.h"
#include "speech/streaming/neural_settings.h"

namespace velmora {

// Recognises the context's request with the neural engine, on the task's
// worker thread: loads the model, transcribes the audio as it comes, reports
// partial results and ends with one final result or one error.
void recognizeWithNeuralEngine(RecognitionContext& context, const NeuralModelFiles& files,
                               const NeuralSettings& settings);

// The recognizer for an installed neural model.
std::unique_ptr<SpeechRecognizer> neuralRecognizer(NeuralModelFiles files, NeuralSettings settings = {});

}  // namespace velmora
