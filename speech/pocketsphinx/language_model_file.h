#pragma once

#include <filesystem>
#include <string>

namespace velmora {

// Checks an n-gram language model in the engine's binary trie format ("Trie
// Language Model", as Debian ships it and as the engine itself writes binary
// models): the order and n-gram counts, the quantisation tables, the unigrams
// and the bit-packed higher orders, whose sizes follow from the counts, then
// the word strings, one per unigram. The engine reads all of these without
// checking a single read, so the file's size must be exactly what its counts
// say. The older DMP and the text ARPA formats are not accepted: the engine
// indexes their tables without bounds checks that a cheap look could make
// up for. A fault phrase, or empty.
std::string languageModelFault(const std::filesystem::path& path);

}  // namespace velmora
