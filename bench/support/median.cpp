/*
 * Takes the median of benchmark figures by sorting its own copy.
 */
#include "bench/support/median.h"

#include <algorithm>
#include <cmath>

namespace velmora::bench {

double median(std::vector<double> values) {
    // A NaN would break the ordering std::sort relies on.
    std::erase_if(values, [](double value) { return std::isnan(value); });
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    // An even count gives the upper middle: 3 for 1, 2, 3, 4.
    return values[values.size() / 2];
}

}  // namespace velmora::bench
