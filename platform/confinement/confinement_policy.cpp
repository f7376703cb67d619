/*
 * Checks that each readable path is absolute; an empty list passes as well.
 */
#include "platform/confinement/confinement_policy.h"

#include <algorithm>

namespace velmora {

bool ConfinementPolicy::validate() const {
    return std::all_of(readable.begin(), readable.end(), [](const auto& path) { return path.is_absolute(); });
}

}  // namespace velmora
