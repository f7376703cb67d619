#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// What a kind of model file may be: at most `largestBytes` long, with at
// most as many bytes of blocks allocated on disk, and, for a format that has
// them, holding its magic bytes at `magicOffset`. Each engine names the
// kinds of its own files.
struct ModelFileKind {
    std::uint64_t largestBytes;
    std::string_view magic = {};  // none when the format has no magic bytes
    std::size_t magicOffset = 0;
    std::string_view format = {};  // named when the magic bytes are wrong
};

// What is wrong with a model file before an engine reads it.
enum class ModelFileProblem {
    unreadable,      // missing, or not ours to read
    notRegularFile,  // a folder, a FIFO, a device: reading it could block or never end
    tooLarge,        // size or allocated blocks beyond its kind's: reading it could exhaust memory
    empty,           // no model of any kind is zero bytes long
    wrongFormat,     // without its format's magic bytes
};

// A model file that failed its check: what is wrong, and the sentence the
// user reads ("The speech model file <path> is empty.").
struct ModelFileFault {
    ModelFileProblem problem;
    std::string message;

    bool operator==(const ModelFileFault&) const = default;
};

// "The speech model file <path> <what is wrong>.": every sentence about one
// model file, whichever check found the fault.
std::string modelFileMessage(const std::filesystem::path& path, std::string_view whatIsWrong);

// The check from the file's status alone (stat and access), cheap enough for
// the probe: a regular file we may read, not empty, within its kind's size.
// The magic bytes need the file opened, so this look leaves them out.
std::optional<ModelFileFault> modelFileStatusFault(const std::filesystem::path& path, const ModelFileKind& kind);

// A model file opened once, checked on that descriptor (as the status check
// does, and its magic bytes), and read by its engine through the same
// descriptor: a file replaced or removed after the check changes nothing.
// The open never blocks (a FIFO without a writer would hold it for good);
// reads of a regular file block as usual. Owns the descriptor. Reads never
// move it (pread), so threads may read one file at once; it lives on the
// thread that loads the model, at least until the engine has read it.
class OpenedModelFile {
public:
    OpenedModelFile(std::filesystem::path path, const ModelFileKind& kind);
    ~OpenedModelFile();
    OpenedModelFile(OpenedModelFile&& other) noexcept;
    OpenedModelFile(const OpenedModelFile&) = delete;
    OpenedModelFile& operator=(const OpenedModelFile&) = delete;
    OpenedModelFile& operator=(OpenedModelFile&&) = delete;

    // The path the file was opened by, for messages.
    const std::filesystem::path& path() const { return path_; }
    // None when the file passed its check and is open.
    const std::optional<ModelFileFault>& fault() const { return fault_; }
    // The path an engine loads the checked file by: "/proc/self/fd/N". Only
    // for a file without a fault.
    std::string descriptorPath() const;
    // The whole file, up to the size it had when checked; none on a read
    // error or a fault.
    std::optional<std::string> contents() const;

private:
    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::optional<ModelFileFault> fault_;
};

// Opens a model file for reading without blocking on a FIFO or a device;
// -1 when it cannot be opened.
int openModelFile(const std::filesystem::path& path);

}  // namespace velmora
