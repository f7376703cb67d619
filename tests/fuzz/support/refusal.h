#pragma once

#include <cstdlib>
#include <string>

namespace velmora::fuzzing {

// Whether a reader refused its file, going by the fault it gave (empty when it
// accepted); aborts when it refused a file it must accept.
inline bool refused(const std::string& fault, bool mustAccept) {
    if (fault.empty()) return false;
    if (mustAccept) std::abort();
    return true;
}

// The same for a reader that gives facts or, without them, a fault, which
// must then say why.
template <class Checked>
bool refused(const Checked& checked, bool mustAccept) {
    if (checked.facts) return false;
    if (mustAccept || checked.fault.empty()) std::abort();
    return true;
}

}  // namespace velmora::fuzzing
