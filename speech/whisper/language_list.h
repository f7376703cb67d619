#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace velmora {

// The multilingual model folder's `languages.txt`: the languages it serves,
// one code a line (two or three lower-case letters, "de", "haw"); blank
// lines and lines that begin with '#' say nothing. None when a line is
// anything else, a code comes twice, or none is listed.
std::optional<std::set<std::string, std::less<>>> readLanguageList(std::string_view text);

}  // namespace velmora
