#pragma once

#include "platform/speech/model_locator.h"
#include "platform/speech_recognizer.h"

namespace velmora {

// The speech service of this computer: a recognizer for every locale with a
// pocketsphinx model installed, found through the XDG data directories of
// the environment the service was made in.
class PocketsphinxSpeechService final : public SpeechService {
public:
    PocketsphinxSpeechService();

    std::shared_ptr<SpeechRecognizer> recognizer(const Locale& locale) override;

private:
    ModelLocator locator_;
};

}  // namespace velmora
