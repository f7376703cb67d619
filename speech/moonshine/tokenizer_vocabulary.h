#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Moonshine's `tokenizer.bin`: every token's bytes in id order, each behind
// its length (one byte below 128; else two, the low seven bits first). None
// when the bytes are not such a list, or a length runs past the end.
std::optional<std::vector<std::string>> readTokenizerVocabulary(std::string_view bytes);

// The vocabulary as sherpa-onnx's `tokens.txt` wants it for this model: one
// line per token, its bytes in base64 (any bytes survive, an empty token
// too), a space, its id.
std::string sherpaTokenList(const std::vector<std::string>& vocabulary);

}  // namespace velmora
