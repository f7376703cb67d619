/*
 * Turns a locale into a recognizer by locating its model files in directories read from the
 * environment once, at construction; a locale without a model gives null.
 */
#include "platform/speech/pocketsphinx_speech_service.h"

#include "platform/speech/pocketsphinx_speech_recognizer.h"
#include "platform/speech/xdg_data_directories.h"

namespace velmora {

PocketsphinxSpeechService::PocketsphinxSpeechService() : locator_(xdgDataDirectoriesFromEnvironment()) {}

std::shared_ptr<SpeechRecognizer> PocketsphinxSpeechService::recognizer(const Locale& locale) {
    auto files = locator_.locate(locale.identifier);
    if (!files) return nullptr;
    return std::make_shared<PocketsphinxSpeechRecognizer>(std::move(*files));
}

}  // namespace velmora
