#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Moonshine's `tokenizer.bin`: every token's bytes in id order, each behind
// its length (one byte below 128; else two, the low seven bits first). None
// when the bytes are not such a list, or a length runs past the end.
std::optional<std::vector<std::string>> readTokenizerVocabulary(std::string_view bytes);

// The text Moonshine's token ids stand for: each token's bytes in turn,
// every "\u2581" (it marks a word's start) a space. The three control tokens
// (unknown, start, end) and ids outside the vocabulary give nothing.
std::string tokenText(const std::vector<std::string>& vocabulary, std::span<const std::int32_t> ids);

}  // namespace velmora
