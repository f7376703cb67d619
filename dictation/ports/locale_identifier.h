#pragma once

#include <string>

namespace velmora {

// A recognition locale: on this platform nothing more than its identifier,
// which is reported by the probe and handed to the speech service unchanged.
struct Locale {
    std::string identifier;
};

}  // namespace velmora
