#pragma once

#include <string>
#include <vector>

#include "dictation/ports/locale_identifier.h"

namespace velmora {

struct Options {
    Locale locale;
    bool probe = false;
};

// Searches the whole argument vector, program name included. The first
// "--locale" takes the next argument as the locale, whatever it says (bytes
// that are not UTF-8 become U+FFFD, so the identifier can go into a record);
// "--probe" anywhere selects probe mode. Everything else is ignored.
Options settleOptions(const std::vector<std::string>& arguments, Locale current);

}  // namespace velmora
