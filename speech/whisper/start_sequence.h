#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "speech/whisper/generation_config.h"

namespace velmora {

// A locale's language as Whisper names it: the letters before the first
// '_', '-', '.' or '@', in lower case ("pt" for "pt_BR.UTF-8", "de" for
// "de-AT"); empty when the locale starts with none.
std::string whisperLanguageOf(std::string_view locale);

// What every decode starts with: the start of the transcript, the language's
// token, transcribe (never translate), no timestamps. The language is given,
// never detected. None when the model has no token for it.
std::optional<std::array<std::int32_t, 4>> startSequence(const GenerationConfig& config, std::string_view language);

}  // namespace velmora
