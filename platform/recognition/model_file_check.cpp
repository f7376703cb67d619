/*
 * Judges whether a model file can be read, by path alone or through an opened descriptor. Both
 * routes end in the same verdict on type and size, so they differ only in how they find a file
 * unreadable.
 */
#include "platform/recognition/model_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

std::optional<ModelFileFault> statusFault(const struct stat& status, std::uint64_t maxBytes) {
    // The type comes first because a FIFO usually reports size 0 and would otherwise be called
    // empty.
    if (!S_ISREG(status.st_mode)) return ModelFileFault::notRegularFile;
    if (static_cast<std::uint64_t>(status.st_size) > maxBytes) return ModelFileFault::tooLarge;
    if (status.st_size == 0) return ModelFileFault::empty;
    return std::nullopt;
}

}  // namespace

std::optional<ModelFileFault> modelFileStatusFault(const std::filesystem::path& path, std::uint64_t maxBytes) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return ModelFileFault::unreadable;
    if (const auto fault = statusFault(status, maxBytes)) return fault;
    // stat succeeds without read permission on the file itself, so that is asked separately.
    if (::access(path.c_str(), R_OK) != 0) return ModelFileFault::unreadable;
    return std::nullopt;
}

std::optional<ModelFileFault> modelFileFault(const std::filesystem::path& path, std::uint64_t maxBytes) {
    const int fd = openModelFile(path);
    if (fd < 0) return ModelFileFault::unreadable;
    struct stat status {};
    // Asking the descriptor describes the file that was opened, even if the path is replaced
    // meanwhile.
    const bool known = ::fstat(fd, &status) == 0;
    ::close(fd);
    if (!known) return ModelFileFault::unreadable;
    return statusFault(status, maxBytes);
}

int openModelFile(const std::filesystem::path& path) {
    // The caller owns the descriptor and must close it.
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

std::string describe(ModelFileFault fault, std::uint64_t maxBytes) {
    switch (fault) {
        case ModelFileFault::notRegularFile: return "is not a regular file";
        case ModelFileFault::tooLarge: return "is larger than " + std::to_string(maxBytes) + " bytes";
        case ModelFileFault::empty: return "is empty";
        case ModelFileFault::unreadable: break;
    }
    return "is missing or unreadable";
}

}  // namespace velmora
