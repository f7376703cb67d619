/*
 * Ranks one position's logits and turns them into log probabilities or a softmax probability.
 * chooseToken is the one-best case of likeliestTokens, which ranks the allowed tokens in one pass
 * and normalises over them in a second; probabilityOf normalises over all the logits. Both sums
 * subtract the largest logit first, so large logits cannot overflow the exponential.
 */
#include "speech/engine_kit/token_choice.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

TokenChoice chooseToken(std::span<const float> logits, const std::vector<bool>& suppressed) {
    const auto likeliest = likeliestTokens(logits, suppressed, 1);
    return likeliest.empty() ? TokenChoice{} : likeliest.front();
}

std::vector<TokenChoice> likeliestTokens(std::span<const float> logits, const std::vector<bool>& suppressed,
                                         std::size_t count) {
    // Ids past the end of the mask are allowed, so an empty mask suppresses nothing.
    const auto allowed = [&](std::size_t i) { return i >= suppressed.size() || !suppressed[i]; };
    // The likeliest so far, likeliest first: `count` is small.
    std::vector<std::int32_t> best;
    for (std::size_t i = 0; i < logits.size(); ++i) {
        if (!allowed(i)) continue;
        if (best.size() == count && logits[i] <= logits[static_cast<std::size_t>(best.back())]) continue;
        // Equal logits are stepped over, so on a tie the lower id stays ahead.
        auto at = best.begin();
        while (at != best.end() && logits[static_cast<std::size_t>(*at)] >= logits[i]) ++at;
        best.insert(at, static_cast<std::int32_t>(i));
        if (best.size() > count) best.pop_back();
    }
    if (best.empty()) return {};
    const double top = logits[static_cast<std::size_t>(best.front())];
    double sum = 0.0;
    for (std::size_t i = 0; i < logits.size(); ++i) {
        if (allowed(i)) sum += std::exp(static_cast<double>(logits[i]) - top);
    }
    // Two allowed logits of 2 give a sum of 2 and a logSum of 2 + 0.693, so each gets -0.693.
    const double logSum = top + std::log(sum);
    std::vector<TokenChoice> choices;
    for (const auto id : best) choices.push_back({id, logits[static_cast<std::size_t>(id)] - logSum});
    return choices;
}

double probabilityOf(std::span<const float> logits, std::int32_t token) {
    if (token < 0 || static_cast<std::size_t>(token) >= logits.size()) return 0.0;
    const double top = *std::max_element(logits.begin(), logits.end());
    double sum = 0.0;
    for (const float logit : logits) sum += std::exp(static_cast<double>(logit) - top);
    return std::exp(static_cast<double>(logits[static_cast<std::size_t>(token)]) - top) / sum;
}

}  // namespace velmora
