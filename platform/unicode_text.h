#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Equal when both encode the same characters up to Unicode canonical
// equivalence (a precomposed letter equals the letter and its combining mark).
bool canonicallyEqual(std::string_view a, std::string_view b);

// `text` without Unicode white space and line breaks at either end: U+0009 to
// U+000D, U+0085 and the categories Zs, Zl and Zp.
std::string_view trimWhitespace(std::string_view text);

}  // namespace velmora
