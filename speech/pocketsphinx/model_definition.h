#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "speech/pocketsphinx/checked.h"

namespace velmora {

// What the rest of a model must agree with in its model definition (mdef).
struct ModelDefinition {
    std::vector<std::string> basePhones;  // in file order, which is sorted
    std::int32_t phones = 0;              // base phones and triphones
    std::int32_t statesPerPhone = 0;      // emitting states
    std::int32_t senones = 0;
    std::int32_t transitionMatrices = 0;
};

// Reads a model definition in either of the engine's formats: binary
// ("BMDF", as Debian ships it) or text ("0.3"). The engine maps the binary
// file into memory and follows its offsets and indices without checking
// them, and ends the process on most faults in the text file, so both are
// checked whole: every count against the file's size, every index against
// its table.
Checked<ModelDefinition> readModelDefinition(const std::filesystem::path& path);

// The most emitting states per phone the engine's search supports.
inline constexpr std::int32_t maximumStatesPerPhone = 5;

}  // namespace velmora
