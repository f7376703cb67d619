/*
 * Turns a locale into a language code and builds from such a code the four tokens a decode begins
 * with.
 */
#include "speech/whisper/start_sequence.h"

namespace velmora {

std::string whisperLanguageOf(std::string_view locale) {
    std::string language;
    // Only ASCII letters count, compared directly, so the process's own locale has no say.
    for (const char c : locale) {
        if (c >= 'a' && c <= 'z') {
            language.push_back(c);
        } else if (c >= 'A' && c <= 'Z') {
            language.push_back(static_cast<char>(c - 'A' + 'a'));
        } else {
            break;
        }
    }
    return language;
}

std::optional<std::array<std::int32_t, 4>> startSequence(const GenerationConfig& config, std::string_view language) {
    const auto found = config.languageTokens.find(language);
    if (found == config.languageTokens.end()) return std::nullopt;
    // The order is the one Whisper was trained on: start, language, task, timestamps.
    return std::array{config.startOfTranscript, found->second, config.transcribe, config.noTimestamps};
}

}  // namespace velmora
