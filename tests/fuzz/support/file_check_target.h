#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

// A fuzz target for a reader of model files defines these two; libFuzzer's
// entry points (file_check_target.cpp) run the check on the real files first,
// then on each input, held in the scratch file.
namespace velmora::fuzzing {

// Aborts when the reader refuses a file it must accept, or accepts bytes that
// break what it promises.
void checkFile(const std::filesystem::path& path, std::string_view bytes, bool mustAccept);

// The real files the reader must accept.
std::vector<std::filesystem::path> realFiles();

}  // namespace velmora::fuzzing
