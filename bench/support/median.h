#pragma once

#include <vector>

namespace velmora::bench {

// The middle value, leaving out those that are not a number (a run without
// the figure); not a number when none is left.
double median(std::vector<double> values);

}  // namespace velmora::bench
