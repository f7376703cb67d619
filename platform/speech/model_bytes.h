#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// Whole files or parts of them, read for the model checks. None when the file
// cannot be read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path);
std::optional<std::uint64_t> fileSize(const std::filesystem::path& path);
// Up to `length` bytes from `offset`; fewer at the end of the file.
std::optional<std::vector<std::uint8_t>> readFilePart(const std::filesystem::path& path, std::uint64_t offset,
                                                      std::size_t length);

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
