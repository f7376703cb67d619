#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

// Bytes read from a file: a small file or the start of a large one.
class FileBytes {
public:
    explicit FileBytes(std::size_t size) : data_(std::make_unique_for_overwrite<std::uint8_t[]>(size)), size_(size) {}

    std::span<const std::uint8_t> view() const { return {data_.get(), size_}; }
    std::string_view text() const { return {reinterpret_cast<const char*>(data_.get()), size_}; }

private:
    friend class ModelFileHandle;
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_;
};

// Reads a file front to back through one small buffer, so large model files
// are checked without holding them in memory: with the files held whole, the
// check of Debian's model took 25 ms of CPU instead of 7, mostly in touching
// fresh memory.
class FileStream {
public:
    static constexpr std::size_t bufferSize = 64 * 1024;

    explicit FileStream(const std::filesystem::path& path);
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    void seek(std::uint64_t position) { position_ = position; }

    // The next `count` bytes (at most bufferSize), valid until the next
    // take; none at the end of the file or on a read error.
    std::optional<std::span<const std::uint8_t>> take(std::size_t count);

    // Hands `count` records of `recordSize` bytes to `check` in file order,
    // up to the first fault it returns; "cannot be read" when the file ends
    // first. Empty when every record passed.
    template <class Check>
    std::string forEachRecord(std::size_t recordSize, std::uint64_t count, Check check) {
        const std::uint64_t perBatch = bufferSize / recordSize;
        for (std::uint64_t done = 0; done < count;) {
            const auto batch = std::min(perBatch, count - done);
            const auto bytes = take(static_cast<std::size_t>(batch * recordSize));
            if (!bytes) return "cannot be read";
            for (std::uint64_t record = 0; record < batch; ++record, ++done) {
                auto fault = check(bytes->subspan(static_cast<std::size_t>(record * recordSize), recordSize), done);
                if (!fault.empty()) return fault;
            }
        }
        return {};
    }

private:
    int fd_;
    std::uint64_t position_ = 0;
    std::unique_ptr<std::uint8_t[]> buffer_;
};

// A little-endian 32-bit number at the start of `bytes`, or big-endian when
// swapped; likewise 16-bit.
std::uint32_t uint32At(std::span<const std::uint8_t> bytes, bool swapped);
std::uint16_t uint16At(std::span<const std::uint8_t> bytes, bool swapped);

// Whole files or parts of them, read for the model checks. None when the file
// cannot be read.
std::optional<FileBytes> readWholeFile(const std::filesystem::path& path);
std::optional<std::uint64_t> fileSize(const std::filesystem::path& path);
// Up to `length` bytes from `offset`; fewer at the end of the file.
std::optional<FileBytes> readFilePart(const std::filesystem::path& path, std::uint64_t offset, std::size_t length);

// Reads numbers and strings from bytes in memory, never past their end; every
// read that does not fit returns false and leaves the position alone.
class ByteCursor {
public:
    explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Multi-byte numbers are little-endian unless swapped.
    void setSwapped(bool swapped) { swapped_ = swapped; }
    bool swapped() const { return swapped_; }

    bool readInt32(std::int32_t& value);
    bool readUint32(std::uint32_t& value);
    bool readUint8(std::uint8_t& value);
    // The next `count` bytes, or none.
    std::optional<std::span<const std::uint8_t>> take(std::size_t count);
    bool skip(std::size_t count) { return take(count).has_value(); }

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }
    std::span<const std::uint8_t> rest() const { return bytes_.subspan(position_); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool swapped_ = false;
};

}  // namespace velmora
