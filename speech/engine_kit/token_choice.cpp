#include "speech/engine_kit/token_choice.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

TokenChoice chooseToken(std::span<const float> logits, const std::vector<bool>& suppressed) {
    TokenChoice choice;
    float best = -std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < logits.size(); ++i) {
        if (i < suppressed.size() && suppressed[i]) continue;
        if (choice.id < 0 || logits[i] > best) {
            best = logits[i];
            choice.id = static_cast<std::int32_t>(i);
        }
    }
    if (choice.id < 0) return choice;
    double sum = 0.0;
    for (std::size_t i = 0; i < logits.size(); ++i) {
        if (i < suppressed.size() && suppressed[i]) continue;
        sum += std::exp(static_cast<double>(logits[i]) - best);
    }
    choice.logProbability = -std::log(sum);
    return choice;
}

double probabilityOf(std::span<const float> logits, std::int32_t token) {
    if (token < 0 || static_cast<std::size_t>(token) >= logits.size()) return 0.0;
    const double top = *std::max_element(logits.begin(), logits.end());
    double sum = 0.0;
    for (const float logit : logits) sum += std::exp(static_cast<double>(logit) - top);
    return std::exp(static_cast<double>(logits[static_cast<std::size_t>(token)]) - top) / sum;
}

}  // namespace velmora
