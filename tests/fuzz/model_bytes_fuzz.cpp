// Any bytes and any sequence of reads: the cursor gives exactly the bytes at
// its position and moves past them when they fit, and otherwise fails and
// stays; a file's part and its stream give the file's own bytes, never more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "speech/pocketsphinx/model_bytes.h"
#include "tests/fuzz/support/input_file.h"

namespace {

bool same(std::span<const std::uint8_t> a, const std::uint8_t* b) {
    return a.empty() || std::memcmp(a.data(), b, a.size()) == 0;
}

void checkCursor(std::span<const std::uint8_t> operations, std::span<const std::uint8_t> bytes) {
    velmora::ByteCursor cursor(bytes);
    std::size_t position = 0;
    for (std::size_t i = 0; i < operations.size(); ++i) {
        const std::uint8_t operation = operations[i];
        const std::size_t count = operation % 4 == 0 ? 4 : operation % 4 == 1 ? 1 : operation / 4;
        const bool fits = count <= bytes.size() - position;
        bool read = false;
        switch (operation % 4) {
            case 0: {
                cursor.setSwapped(operation & 4);
                std::uint32_t value = 0;
                read = cursor.readUint32(value);
                if (read && value != velmora::uint32At(bytes.subspan(position), operation & 4)) std::abort();
                break;
            }
            case 1: {
                std::uint8_t value = 0;
                read = cursor.readUint8(value);
                if (read && value != bytes[position]) std::abort();
                break;
            }
            case 2: {
                const auto taken = cursor.take(count);
                read = taken.has_value();
                if (read && (taken->size() != count || !same(*taken, bytes.data() + position))) std::abort();
                break;
            }
            default:
                read = cursor.skip(count);
        }
        if (read != fits) std::abort();
        if (read) position += count;
        if (cursor.position() != position || cursor.remaining() != bytes.size() - position) std::abort();
    }
}

void checkFile(std::uint64_t offset, std::size_t length, std::span<const std::uint8_t> bytes) {
    const auto& path = velmora::fuzzing::scratchInput().holding(bytes.data(), bytes.size());
    if (velmora::fileSize(path) != bytes.size()) std::abort();
    const auto part = velmora::readFilePart(path, offset, length);
    if (!part) std::abort();
    const std::size_t expected = offset < bytes.size() ? std::min<std::size_t>(length, bytes.size() - offset) : 0;
    if (part->view().size() != expected) std::abort();
    if (expected > 0 && !same(part->view(), bytes.data() + offset)) std::abort();
    velmora::FileStream stream(path);
    if (!stream.isOpen()) std::abort();
    stream.seek(offset);
    const auto taken = stream.take(length);
    // Nothing at all can be taken anywhere.
    if (taken.has_value() != (length == 0 || offset + length <= bytes.size())) std::abort();
    if (taken && !same(*taken, bytes.data() + offset)) std::abort();
}

}  // namespace

// The first byte counts the reads that follow it, one byte each; two more
// bytes give the offset and length of the file's part; the rest is the data.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t reads = std::min<std::size_t>(data[0], size - 3);
    const std::span<const std::uint8_t> operations(data + 1, reads);
    const std::uint64_t offset = data[1 + reads];
    const std::size_t length = data[2 + reads];
    const std::span<const std::uint8_t> bytes(data + 3 + reads, size - 3 - reads);
    checkCursor(operations, bytes);
    checkFile(offset, length, bytes);
    return 0;
}
