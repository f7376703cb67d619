#pragma once

#include <cstdint>

namespace velmora {

// The rate every engine takes its audio at, mono.
inline constexpr std::uint32_t engineSampleRate = 16000;

}  // namespace velmora
