/*
 * Turns a locale into a recognizer in two steps: the locator finds an installed model, then a
 * visitor picks the engine by the type of that model. A locale without a model gives null.
 */
#include "speech/engine_choice/local_speech_service.h"

#include "speech/moonshine/neural_recognition.h"
#include "speech/pocketsphinx/pocketsphinx_recognition.h"
#include "speech/whisper/whisper_recognition.h"

namespace velmora {

namespace {

struct RecognizerFor {
    std::optional<MultilingualModel> reviser;  // of the English engine

    std::shared_ptr<SpeechRecognizer> operator()(NeuralModelFiles files) const {
        // Only this engine takes a reviser; without one it gets a default-constructed loader.
        return neuralRecognizer(std::move(files), {}, reviser ? whisperReviser(*reviser) : ReviserLoader());
    }
    std::shared_ptr<SpeechRecognizer> operator()(PocketsphinxModelFiles files) const {
        return pocketsphinxRecognizer(std::move(files));
    }
    std::shared_ptr<SpeechRecognizer> operator()(MultilingualModel model) const {
        return multilingualRecognizer(std::move(model));
    }
};

}  // namespace

LocalSpeechService::LocalSpeechService(std::vector<std::filesystem::path> dataDirectories)
    : locator_(std::move(dataDirectories)) {}

std::shared_ptr<SpeechRecognizer> LocalSpeechService::recognizer(const Locale& locale) {
    auto model = locator_.locate(locale.identifier);
    if (!model) return nullptr;
    // The reviser is looked up whichever model was found, but the other two overloads leave it
    // unused.
    return std::visit(RecognizerFor{locator_.englishReviser(locale.identifier)}, std::move(*model));
}

}  // namespace velmora
