#pragma once

#include "dictation/ports/speech_recognizer.h"
#include "speech/moonshine/neural_model_files.h"
#include "speech/recognition/recognition_worker.h"
#include "speech/streaming/neural_settings.h"
#include "speech/streaming/reviser_loading.h"

namespace velmora {

// Recognises the context's request with the neural engine, on the task's
// worker thread: loads the model, transcribes the audio as it comes, reports
// partial results and ends with one final result or one error. With
// `loadReviser`, the reviser it loads decodes the ended speech of a loud
// room.
void recognizeWithNeuralEngine(RecognitionContext& context, const NeuralModelFiles& files,
                               const NeuralSettings& settings, ReviserLoader loadReviser = {});

// The recognizer for an installed neural model.
std::unique_ptr<SpeechRecognizer> neuralRecognizer(NeuralModelFiles files, NeuralSettings settings = {},
                                                   ReviserLoader loadReviser = {});

}  // namespace velmora
