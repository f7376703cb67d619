#pragma once

#include <optional>
#include <string>

namespace velmora {

// What a model file check found: the facts it read, or why the file is unsound
// (a phrase such as "ends inside its header").
template <class Facts>
struct Checked {
    std::optional<Facts> facts;
    std::string fault;

    static Checked failed(std::string why) { return {std::nullopt, std::move(why)}; }
};

}  // namespace velmora
