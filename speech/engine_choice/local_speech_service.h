#pragma once

#include "dictation/ports/speech_recognizer.h"
#include "speech/engine_choice/model_locator.h"

namespace velmora {

// The speech service of this computer: a recognizer for every locale with a
// model installed, run by the engine the model's folder is made for.
class LocalSpeechService final : public SpeechService {
public:
    // Models in `dataDirectories`, searched in that order.
    explicit LocalSpeechService(std::vector<std::filesystem::path> dataDirectories = modelDataDirectories());

    std::shared_ptr<SpeechRecognizer> recognizer(const Locale& locale) override;

private:
    ModelLocator locator_;
};

}  // namespace velmora
