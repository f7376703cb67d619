#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

// One record of the output stream: string keys, each once, to string or
// boolean values. Written in this order, which puts "type" first.
using EventValue = std::variant<std::string, bool>;
using EventRecord = std::vector<std::pair<std::string, EventValue>>;

}  // namespace velmora
