#pragma once

#include <string>

namespace velmora::testing {

// This test process's private folder; HOME, XDG_CONFIG_HOME,
// XDG_RUNTIME_DIR and PULSE_COOKIE point into it.
const std::string& privateFolder();

}  // namespace velmora::testing
