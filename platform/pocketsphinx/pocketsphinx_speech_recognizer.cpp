/*
 * Pairs a stored model and settings with worker tasks: each new task starts from the same paths,
 * and availability is judged from file status alone, without opening or loading the model.
 */
#include "platform/pocketsphinx/pocketsphinx_speech_recognizer.h"

#include "platform/pocketsphinx/pocketsphinx_recognition.h"

namespace velmora {

PocketsphinxSpeechRecognizer::PocketsphinxSpeechRecognizer(PocketsphinxModelFiles files, DecoderSettings settings)
    : files_(std::move(files)), settings_(settings) {}

// Every model this service knows runs on the computer itself.
bool PocketsphinxSpeechRecognizer::supportsOnDeviceRecognition() const { return true; }

bool PocketsphinxSpeechRecognizer::isAvailable() const { return !firstFaultyFile(files_, ModelFileLook::status); }

std::unique_ptr<RecognitionTask> PocketsphinxSpeechRecognizer::recognitionTask(
    std::shared_ptr<RecognitionRequest> request, RecognitionHandler handler) {
    // The work function copies the paths and settings, so the task does not depend on this
    // recognizer staying alive.
    return std::make_unique<WorkerRecognitionTask>(
        std::move(request), std::move(handler),
        [files = files_, settings = settings_](RecognitionContext& context) {
            recognizeWithPocketsphinx(context, files, settings);
        });
}

}  // namespace velmora
