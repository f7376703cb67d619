#pragma once

namespace velmora::testing {

// Under a sanitizer the tool runs several times slower and keeps shadow
// memory: time bounds stretch, and bounds on memory do not apply.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool sanitizerBuild = true;
#else
inline constexpr bool sanitizerBuild = false;
#endif
inline constexpr int sanitizerSlowdown = sanitizerBuild ? 5 : 1;

}  // namespace velmora::testing
