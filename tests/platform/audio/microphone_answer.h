#pragma once

#include <functional>
#include <optional>
#include <string>

#include "dictation/ports/microphone.h"

namespace velmora::testing {

// What a microphone step answered, waited for as the main queue would wait.
// "(no answer)" when none came within a generous bound.
std::optional<std::string> answerOf(const std::function<void(AudioCompletion)>& step);

}  // namespace velmora::testing
