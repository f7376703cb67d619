#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Equal when both encode the same characters up to Unicode canonical
// equivalence (a precomposed letter equals the letter and its combining mark).
bool canonicallyEqual(std::string_view a, std::string_view b);

// `text` as valid UTF-8: each byte that does not belong to a well-formed
// sequence becomes U+FFFD. For text from outside (the command line, the
// environment, a model's words) that goes into records.
std::string validUtf8(std::string_view text);

// Unicode white space and line breaks: U+0009 to U+000D, U+0085 and the
// categories Zs, Zl and Zp.
bool isWhitespace(char32_t codepoint);

// `text` without white space (as isWhitespace) at either end.
std::string_view trimWhitespace(std::string_view text);

}  // namespace velmora
