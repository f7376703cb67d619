#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// The greedy choice among one position's logits: the likeliest token not
// suppressed, and its log probability among those not suppressed. The id
// is -1 when every token is suppressed.
struct TokenChoice {
    std::int32_t id = -1;
    double logProbability = 0.0;
};
TokenChoice chooseToken(std::span<const float> logits, const std::vector<bool>& suppressed);

// The `count` likeliest tokens not suppressed, likeliest first, each with
// its log probability among those not suppressed (fewer when fewer are left).
std::vector<TokenChoice> likeliestTokens(std::span<const float> logits, const std::vector<bool>& suppressed,
                                         std::size_t count);

// The probability of `token` among all the logits (softmax).
double probabilityOf(std::span<const float> logits, std::int32_t token);

}  // namespace velmora
