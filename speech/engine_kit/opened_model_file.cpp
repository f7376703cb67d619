/*
 * Checks model files against the limits of their kind and hands their bytes to an engine. The
 * check by path and the check on an open descriptor share one set of status rules, and the second
 * adds the magic bytes. Whichever problem is found first becomes the fault and its sentence. An
 * opened file with a fault gives up its descriptor at once, so a held descriptor means that the
 * check passed.
 */
#include "speech/engine_kit/opened_model_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmora {

namespace {

std::string describe(ModelFileProblem problem, const ModelFileKind& kind) {
    switch (problem) {
        case ModelFileProblem::notRegularFile: return "is not a regular file";
        case ModelFileProblem::tooLarge: return "is larger than " + std::to_string(kind.largestBytes) + " bytes";
        case ModelFileProblem::empty: return "is empty";
        case ModelFileProblem::wrongFormat: return "is not in " + std::string(kind.format);
        case ModelFileProblem::unreadable: break;
    }
    return "is missing or unreadable";
}

ModelFileFault faultOf(const std::filesystem::path& path, ModelFileProblem problem, const ModelFileKind& kind) {
    return {problem, modelFileMessage(path, describe(problem, kind))};
}

std::optional<ModelFileProblem> statusProblem(const struct stat& status, const ModelFileKind& kind) {
    // The type is tested first because a size says something about the content only for a regular
    // file.
    if (!S_ISREG(status.st_mode)) return ModelFileProblem::notRegularFile;
    if (static_cast<std::uint64_t>(status.st_size) > kind.largestBytes) return ModelFileProblem::tooLarge;
    // Blocks allocated past the end (preallocation) cost disk and cache as
    // the size would; the last block may be partly used.
    const auto allocated = static_cast<std::uint64_t>(status.st_blocks) * 512;
    // One block of slack lets a file at its limit pass: with a limit of 10000 bytes and blocks of
    // 4096, a full file takes 12288 bytes on disk, under the 14096 allowed.
    if (allocated > kind.largestBytes + static_cast<std::uint64_t>(status.st_blksize)) return ModelFileProblem::tooLarge;
    if (status.st_size == 0) return ModelFileProblem::empty;
    return std::nullopt;
}

// Fills `bytes` from `offset`, stopping early only at the end of the file;
// false on a read error.
bool readAt(int fd, std::uint64_t offset, std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A read may return less than was asked, so each round goes on from `done`; one
        // interrupted by a signal is simply repeated.
        const ssize_t count = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) break;
        done += static_cast<std::size_t>(count);
    }
    bytes.resize(done);
    return true;
}

bool holdsMagic(int fd, const ModelFileKind& kind) {
    std::string head(kind.magic.size(), '\0');
    // A file that ends before the magic bytes do leaves `head` shorter than `kind.magic`, so it
    // compares unequal without a length check.
    return readAt(fd, kind.magicOffset, head) && head == kind.magic;
}

}  // namespace

std::string modelFileMessage(const std::filesystem::path& path, std::string_view whatIsWrong) {
    return "The speech model file " + path.string() + " " + std::string(whatIsWrong) + ".";
}

std::optional<ModelFileFault> modelFileStatusFault(const std::filesystem::path& path, const ModelFileKind& kind) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return faultOf(path, ModelFileProblem::unreadable, kind);
    if (const auto problem = statusProblem(status, kind)) return faultOf(path, *problem, kind);
    // stat succeeds without read permission on the file itself, so that is asked for separately.
    if (::access(path.c_str(), R_OK) != 0) return faultOf(path, ModelFileProblem::unreadable, kind);
    return std::nullopt;
}

OpenedModelFile::OpenedModelFile(std::filesystem::path path, const ModelFileKind& kind)
    : path_(std::move(path)), fd_(openModelFile(path_)) {
    struct stat status {};
    std::optional<ModelFileProblem> problem;
    if (fd_ < 0 || ::fstat(fd_, &status) != 0) {
        problem = ModelFileProblem::unreadable;
    } else {
        problem = statusProblem(status, kind);
    }
    // The magic bytes are read only after the status passed, so nothing is read from a FIFO or a
    // device.
    if (!problem && !kind.magic.empty() && !holdsMagic(fd_, kind)) problem = ModelFileProblem::wrongFormat;
    if (problem) {
        fault_ = faultOf(path_, *problem, kind);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return;
    }
    size_ = static_cast<std::uint64_t>(status.st_size);
}

OpenedModelFile::~OpenedModelFile() {
    if (fd_ >= 0) ::close(fd_);
}

OpenedModelFile::OpenedModelFile(OpenedModelFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), size_(other.size_), fault_(std::move(other.fault_)) {
    // Leaves the moved-from object without a descriptor, or its destructor would close the one now
    // owned here.
    other.fd_ = -1;
}

// Names the descriptor, not the original path, so it serves only while this object keeps the
// descriptor open.
std::string OpenedModelFile::descriptorPath() const { return "/proc/self/fd/" + std::to_string(fd_); }

std::optional<std::string> OpenedModelFile::contents() const {
    if (fd_ < 0) return std::nullopt;
    // A file that has grown since the check is cut at the checked size; one that has shrunk gives
    // a shorter string, not a failure.
    std::string bytes(static_cast<std::size_t>(size_), '\0');
    if (!readAt(fd_, 0, bytes)) return std::nullopt;
    return bytes;
}

int openModelFile(const std::filesystem::path& path) {
    // O_CLOEXEC keeps the descriptor out of programs this process starts, and O_NOCTTY keeps a
    // terminal opened by mistake from becoming the controlling one.
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

}  // namespace velmora
