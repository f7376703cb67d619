/*
 * Keeps one temporary file open for the whole process and rewrites it in place, so its path never
 * changes but its contents last only until the next call.
 */
#include "tests/fuzz/support/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace velmora::fuzzing {

InputFile::InputFile() {
    std::string name = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
    // mkstemp writes the chosen name over the X's, so the path is taken from the buffer
    // afterwards.
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) std::abort();
    path_ = name;
}

InputFile::~InputFile() {
    ::close(fd_);
    ::unlink(path_.c_str());
}

const std::filesystem::path& InputFile::holding(const std::uint8_t* data, std::size_t size) {
    // Without this, a shorter input would keep the tail of the one before.
    if (::ftruncate(fd_, 0) != 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t count = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
        if (count <= 0) std::abort();
        done += static_cast<std::size_t>(count);
    }
    return path_;
}

InputFile& scratchInput() {
    static InputFile file;
    return file;
}

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) std::abort();
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace velmora::fuzzing
