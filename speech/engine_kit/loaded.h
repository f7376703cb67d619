#pragma once

#include <memory>
#include <string>

namespace velmora {

// What loading a part of an engine gives: the part, or why there is none.
template <class Part>
struct Loaded {
    std::unique_ptr<Part> part;
    std::string error;  // when there is no part
};

}  // namespace velmora
