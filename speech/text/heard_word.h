#pragma once

#include <string>

namespace velmora {

// A word of a decode as the model wrote it, and whether the model was
// unsure of it.
struct HeardWord {
    std::string written;
    bool doubtful = false;
};

}  // namespace velmora
