#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Whisper's `vocab.json`: each token's text, its bytes written in GPT-2's
// byte alphabet (a printable character for every byte value), to its id.
// The result holds every token's bytes by id (an id the file skips has
// none). None when the text is not such an object, an id is out of range or
// taken twice, or a token holds a character outside the byte alphabet.
std::optional<std::vector<std::string>> readWhisperVocabulary(std::string_view json);

// Whisper's `added_tokens.json`: the special tokens ("<|de|>",
// "<|notimestamps|>", ...) by name, each with its id. None when the text is
// not an object of names to ids in range.
std::optional<std::map<std::string, std::int32_t, std::less<>>> readAddedTokens(std::string_view json);

// The text of the tokens' bytes put together: a character split across
// tokens is whole again. A sequence that is not UTF-8 (a character the
// decode left unfinished, a stray byte) is left out.
std::string utf8TextOf(std::string_view bytes);

}  // namespace velmora
