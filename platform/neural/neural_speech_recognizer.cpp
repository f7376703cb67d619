/*
 * Hands each request to a worker task that runs the neural engine with this recognizer's model
 * files and settings; no model is loaded here.
 */
#include "platform/neural/neural_speech_recognizer.h"

#include "platform/recognition/library_messages.h"
#include "platform/neural/neural_recognition.h"

namespace velmora {

NeuralSpeechRecognizer::NeuralSpeechRecognizer(NeuralModelFiles files, NeuralSettings settings)
    : files_(std::move(files)), settings_(settings) {}

// The model runs on the computer itself.
bool NeuralSpeechRecognizer::supportsOnDeviceRecognition() const { return true; }

// Asked afresh on each call, so the answer follows what the file check finds now.
bool NeuralSpeechRecognizer::isAvailable() const { return !neuralModelStatusFault(files_); }

std::unique_ptr<RecognitionTask> NeuralSpeechRecognizer::recognitionTask(std::shared_ptr<RecognitionRequest> request,
                                                                         RecognitionHandler handler) {
    // Here, on the caller's thread, before the worker's engine calls.
    silenceLibraryMessages();
    // The lambda holds its own copies of the files and settings, so the task can outlive this
    // recognizer.
    return std::make_unique<WorkerRecognitionTask>(
        std::move(request), std::move(handler),
        [files = files_, settings = settings_](RecognitionContext& context) {
            recognizeWithNeuralEngine(context, files, settings);
        });
}

}  // namespace velmora
