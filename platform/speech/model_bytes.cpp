/*
 * Reads files for the model checks and decodes numbers from bytes already in memory. Each file
 * function opens its own OpenFile, asks for the size, allocates no more than that and fills the
 * buffer, so the descriptor is closed on every return path. ByteCursor does all its reading
 * through take(), which alone checks bounds and moves the position.
 */
#include "platform/speech/model_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>

namespace velmora {

namespace {

// Owns one descriptor; copying is disabled because a second owner would close it again.
class OpenFile {
public:
    explicit OpenFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    std::optional<std::uint64_t> size() const {
        struct stat status {};
        // Directories, pipes and devices give none: their reported size does not tell how many
        // bytes can be read.
        if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
        return static_cast<std::uint64_t>(status.st_size);
    }

    // Fills `bytes` from `offset`, stopping early only at the end of the file.
    std::optional<std::size_t> read(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            // One call may return fewer bytes than asked for, so reading goes on from `done`. A
            // call interrupted by a signal is repeated.
            const ssize_t count =
                ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
            if (count < 0) {
                if (errno == EINTR) continue;
                return std::nullopt;
            }
            if (count == 0) break;
            done += static_cast<std::size_t>(count);
        }
        return done;
    }

private:
    int fd_;
};

}  // namespace

std::optional<std::uint64_t> fileSize(const std::filesystem::path& path) {
    const OpenFile file(path);
    if (!file.isOpen()) return std::nullopt;
    return file.size();
}

std::optional<std::vector<std::uint8_t>> readFilePart(const std::filesystem::path& path, std::uint64_t offset,
                                                      std::size_t length) {
    const OpenFile file(path);
    if (!file.isOpen()) return std::nullopt;
    const auto size = file.size();
    if (!size) return std::nullopt;
    // An offset at or past the end gives an empty vector, not none. With a 100-byte file, offset
    // 90 and length 20 give 10 bytes.
    const std::uint64_t available = offset < *size ? *size - offset : 0;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(length, available)));
    const auto count = file.read(offset, bytes);
    if (!count) return std::nullopt;
    bytes.resize(*count);
    return bytes;
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path) {
    const OpenFile file(path);
    if (!file.isOpen()) return std::nullopt;
    const auto size = file.size();
    if (!size) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
    const auto count = file.read(0, bytes);
    if (!count) return std::nullopt;
    // The file may have shrunk since its size was taken; this drops the unfilled tail.
    bytes.resize(*count);
    return bytes;
}

bool ByteCursor::readUint32(std::uint32_t& value) {
    const auto bytes = take(4);
    if (!bytes) return false;
    std::memcpy(&value, bytes->data(), 4);
    // Brings the little-endian bytes into host order first, so the swap below means the same on
    // every host.
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
    if (swapped_) value = __builtin_bswap32(value);
    return true;
}

bool ByteCursor::readInt32(std::int32_t& value) {
    std::uint32_t raw = 0;
    if (!readUint32(raw)) return false;
    value = static_cast<std::int32_t>(raw);
    return true;
}

bool ByteCursor::readUint8(std::uint8_t& value) {
    const auto bytes = take(1);
    if (!bytes) return false;
    value = (*bytes)[0];
    return true;
}

std::optional<std::span<const std::uint8_t>> ByteCursor::take(std::size_t count) {
    // Comparing with what remains avoids adding `count` to the position, which could wrap for a
    // huge count.
    if (count > remaining()) return std::nullopt;
    const auto taken = bytes_.subspan(position_, count);
    position_ += count;
    return taken;
}

}  // namespace velmora
