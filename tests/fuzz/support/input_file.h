#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace velmora::fuzzing {

// One scratch file per fuzz process that holds the current input, for the
// checks that read model files by path. Removed at exit.
class InputFile {
public:
    InputFile();
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Replaces the file's contents with the bytes; aborts when it cannot.
    const std::filesystem::path& holding(const std::uint8_t* data, std::size_t size);

private:
    std::filesystem::path path_;
    int fd_;
};

// The fuzz process's one scratch file.
InputFile& scratchInput();

// The file's bytes, or aborts: the real files a target must accept.
std::string contentsOf(const std::filesystem::path& path);

}  // namespace velmora::fuzzing
