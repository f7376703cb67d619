#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "speech/whisper/whisper_settings.h"

namespace velmora {

// The greedy choice among one position's logits: the likeliest token not
// suppressed, and its log probability among those not suppressed. The id
// is -1 when every token is suppressed.
struct TokenChoice {
    std::int32_t id = -1;
    double logProbability = 0.0;
};
TokenChoice chooseToken(std::span<const float> logits, const std::vector<bool>& suppressed);

// The probability of `token` among all the logits (softmax).
double probabilityOf(std::span<const float> logits, std::int32_t token);

// The most tokens a decode of this many seconds of audio may write.
std::size_t tokenCap(double audioSeconds, const WhisperSettings& settings);

}  // namespace velmora
