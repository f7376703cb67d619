// Any compressed mixture weight file, for any shape of the rest of the
// model: the check refuses it or the file holds at least half a byte for
// each stream, density and senone the engine will index. Debian's real file
// passes with Debian's model's shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "speech/pocketsphinx/senone_dump.h"
#include "tests/fuzz/support/input_file.h"
#include "tests/fuzz/support/refusal.h"

namespace {

void check(const std::filesystem::path& path, std::size_t size, const velmora::SenoneDumpShape& shape,
           bool mustAccept) {
    if (velmora::fuzzing::refused(velmora::senoneDumpFault(path, shape), mustAccept)) return;
    const std::uint64_t weights = std::uint64_t(shape.streams) * std::uint64_t(shape.densities) *
                                  std::uint64_t(shape.senones);
    if (2 * std::uint64_t(size) < weights) std::abort();
}

std::int32_t number16(const std::uint8_t* bytes) { return bytes[0] | bytes[1] << 8; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* path = "/usr/share/pocketsphinx/model/en-us/en-us/sendump";
    check(path, velmora::fuzzing::contentsOf(path).size(), {3, 128, 5126}, true);
    return 0;
}

// The first six bytes are the shape: streams, densities and senones, each
// 16-bit little-endian; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    const velmora::SenoneDumpShape shape{number16(data), number16(data + 2), number16(data + 4)};
    check(velmora::fuzzing::scratchInput().holding(data + 6, size - 6), size - 6, shape, false);
    return 0;
}
