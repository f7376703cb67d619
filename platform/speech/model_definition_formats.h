#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/speech/model_definition.h"

namespace velmora {

// The two layouts of a model definition, each given the whole file.
Checked<ModelDefinition> readBinaryModelDefinition(std::span<const std::uint8_t> bytes);
Checked<ModelDefinition> readTextModelDefinition(std::string_view text);

// Rules both layouts share: base phone names sorted (the engine looks them up
// by binary search) and holding the silence phone, which the search indexes
// by. A fault phrase, or empty.
std::string basePhonesFault(const std::vector<std::string>& basePhones);

}  // namespace velmora
