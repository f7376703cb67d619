/*
 * Runs one check in two phases: libFuzzer calls the initializer once before any input, so a
 * refused real file aborts at startup, while later inputs may be refused.
 */
#include "tests/fuzz/support/file_check_target.h"

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/support/input_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const auto& path : velmora::fuzzing::realFiles()) {
        velmora::fuzzing::checkFile(path, velmora::fuzzing::contentsOf(path), true);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& path = velmora::fuzzing::scratchInput().holding(data, size);
    velmora::fuzzing::checkFile(path, std::string_view(reinterpret_cast<const char*>(data), size), false);
    return 0;
}
