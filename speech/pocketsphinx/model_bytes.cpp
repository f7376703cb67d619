/*
 * Gives the model checks bounded ways to read files and the numbers in them. The whole-file and
 * part-file functions each open a short-lived handle, take the size from the open descriptor and
 * size their buffer by it, while the stream keeps its descriptor and refills one fixed buffer.
 * Both read through the same positioned read, so the kernel's file offset plays no part and
 * position is tracked here. The cursor then walks bytes already in memory, and its number readers
 * share one bounds check and the byte-order helpers.
 */
#include "speech/pocketsphinx/model_bytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "speech/engine_kit/opened_model_file.h"

namespace velmora {

namespace {

// Fills `bytes` from `offset` of an open file, stopping early only at its
// end; the number of bytes read, or none on an error.
std::optional<std::size_t> readAt(int fd, std::uint64_t offset, std::uint8_t* bytes, std::size_t length) {
    // A single pread may return fewer bytes than asked, so the loop goes on from offset + done
    // until the request is filled. With 10 bytes wanted and 6 read first, the next call asks for 4
    // at offset + 6.
    std::size_t done = 0;
    while (done < length) {
        const ssize_t count = ::pread(fd, bytes + done, length - done, static_cast<off_t>(offset + done));
        if (count < 0) {
            // A signal interrupted the call before anything was read, so the same range is asked
            // for again; other errors discard what was read so far.
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (count == 0) break;
        done += static_cast<std::size_t>(count);
    }
    return done;
}

// Asks the descriptor, not the path, so the size belongs to the file that is then read.
// Directories, FIFOs and devices give none, as their st_size does not tell how much can be read.
std::optional<std::uint64_t> regularFileSize(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace

// Owns one descriptor for the length of a single read function. Copying is deleted because two
// owners would close the same descriptor twice.
class ModelFileHandle {
public:
    explicit ModelFileHandle(const std::filesystem::path& path) : fd_(openModelFile(path)) {}
    ~ModelFileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    ModelFileHandle(const ModelFileHandle&) = delete;
    ModelFileHandle& operator=(const ModelFileHandle&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    std::optional<std::uint64_t> size() const { return regularFileSize(fd_); }

    // Fills `bytes` from `offset`, stopping early only at the end of the
    // file, where `bytes` is cut to what was read.
    bool read(std::uint64_t offset, FileBytes& bytes) const {
        const auto count = readAt(fd_, offset, bytes.data_.get(), bytes.size_);
        if (!count) return false;
        // The file may have shrunk since its size was taken, so the view is cut to the bytes that
        // were filled; the rest of the buffer is uninitialised.
        bytes.size_ = *count;
        return true;
    }

private:
    int fd_;
};

std::optional<std::uint64_t> fileSize(const std::filesystem::path& path) {
    const ModelFileHandle file(path);
    if (!file.isOpen()) return std::nullopt;
    return file.size();
}

std::optional<FileBytes> readFilePart(const std::filesystem::path& path, std::uint64_t offset, std::size_t length) {
    const ModelFileHandle file(path);
    if (!file.isOpen()) return std::nullopt;
    const auto size = file.size();
    if (!size) return std::nullopt;
    // An offset at or past the end gives zero available bytes, and so an empty result instead of a
    // failure. The test also keeps the unsigned subtraction from wrapping. For a 10-byte file,
    // offset 8 and length 4 give 2 bytes.
    const std::uint64_t available = offset < *size ? *size - offset : 0;
    FileBytes bytes(static_cast<std::size_t>(std::min<std::uint64_t>(length, available)));
    if (!file.read(offset, bytes)) return std::nullopt;
    return bytes;
}

std::optional<FileBytes> readWholeFile(const std::filesystem::path& path) {
    const ModelFileHandle file(path);
    if (!file.isOpen()) return std::nullopt;
    const auto size = file.size();
    if (!size) return std::nullopt;
    FileBytes bytes(static_cast<std::size_t>(*size));
    if (!file.read(0, bytes)) return std::nullopt;
    return bytes;
}

FileStream::FileStream(const std::filesystem::path& path)
    : fd_(openModelFile(path)),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(bufferSize)) {}

FileStream::~FileStream() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::span<const std::uint8_t>> FileStream::take(std::size_t count) {
    if (count > bufferSize) return std::nullopt;
    const auto read = readAt(fd_, position_, buffer_.get(), count);
    // A short read counts as failure, so callers get exactly the bytes they asked for. The
    // position stays put then, but the buffer may already be overwritten, which ends the life of
    // the previous span too.
    if (!read || *read != count) return std::nullopt;
    position_ += count;
    return std::span<const std::uint8_t>(buffer_.get(), count);
}

// Needs at least four bytes in the span; nothing is checked here. The copy allows for unaligned
// data. Bytes 01 02 00 00 give 513, or 16908288 when swapped, on hosts of either byte order.
std::uint32_t uint32At(std::span<const std::uint8_t> bytes, bool swapped) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data(), 4);
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
    return swapped ? __builtin_bswap32(value) : value;
}

std::uint16_t uint16At(std::span<const std::uint8_t> bytes, bool swapped) {
    std::uint16_t value = 0;
    std::memcpy(&value, bytes.data(), 2);
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap16(value);
    return swapped ? __builtin_bswap16(value) : value;
}

bool ByteCursor::readUint32(std::uint32_t& value) {
    const auto bytes = take(4);
    if (!bytes) return false;
    value = uint32At(*bytes, swapped_);
    return true;
}

bool ByteCursor::readInt32(std::int32_t& value) {
    std::uint32_t raw = 0;
    if (!readUint32(raw)) return false;
    // Keeps the bit pattern, so FF FF FF FF reads as -1; callers must expect negative counts.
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
    // Comparing with what remains, not adding count to the position, cannot overflow however large
    // a count the file claims. It also keeps position_ within the span, which remaining() relies
    // on.
    if (count > remaining()) return std::nullopt;
    const auto taken = bytes_.subspan(position_, count);
    position_ += count;
    return taken;
}

}  // namespace velmora
