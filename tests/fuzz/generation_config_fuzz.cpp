// Any generation_config.json: the reader either refuses it or gives ids in
// range, and every language it names has a start sequence with its token.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "speech/whisper/generation_config.h"
#include "speech/whisper/start_sequence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto config = velmora::readGenerationConfig(input);
    if (!config) return 0;
    for (const auto id : config->suppressTokens) {
        if (id < 0 || id >= (1 << 17)) std::abort();
    }
    for (const auto& [language, id] : config->languageTokens) {
        const auto start = velmora::startSequence(*config, language);
        if (!start || (*start)[0] != config->startOfTranscript || (*start)[1] != id ||
            (*start)[2] != config->transcribe || (*start)[3] != config->noTimestamps) {
            std::abort();
        }
    }
    return 0;
}
