#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// What Whisper's `generation_config.json` says about decoding: the start of
// every transcript, its end, the task and no-timestamps tokens, the tokens
// never to write and those never to write first, each language's token.
struct GenerationConfig {
    std::int32_t startOfTranscript = 0;
    std::int32_t endOfText = 0;
    std::int32_t transcribe = 0;
    std::int32_t noTimestamps = 0;
    std::vector<std::int32_t> suppressTokens;
    std::vector<std::int32_t> beginSuppressTokens;
    // "de" -> the id of "<|de|>".
    std::map<std::string, std::int32_t, std::less<>> languageTokens;
};

// None when the text is not such a file: a field missing or of the wrong
// kind, an id out of range, a language not written "<|code|>".
std::optional<GenerationConfig> readGenerationConfig(std::string_view json);

}  // namespace velmora
