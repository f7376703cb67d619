#pragma once

#include <string_view>
#include <vector>

namespace velmora {

// The words of a model file's text, split at ASCII white space, as the
// engine's own text readers split them.
std::vector<std::string_view> whitespaceWords(std::string_view text);

}  // namespace velmora
