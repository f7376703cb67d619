#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "speech/pocketsphinx/model_definition.h"

namespace velmora {

// The two layouts of a model definition: the binary one is read through a
// small buffer (Debian's is 3 MB), the text one is given whole.
Checked<ModelDefinition> readBinaryModelDefinition(const std::filesystem::path& path);
Checked<ModelDefinition> readTextModelDefinition(std::string_view text);

// Senone ids are 16-bit in the engine.
inline constexpr std::int32_t mostSenones = 32767;

// Rules both layouts share: base phone names sorted (the engine looks them up
// by binary search) and holding the silence phone, which the search indexes
// by. A fault phrase, or empty.
std::string basePhonesFault(const std::vector<std::string>& basePhones);

}  // namespace velmora
