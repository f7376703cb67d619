// Standard input in any bytes and any read sizes: the scanner stops in the
// read that completes the first line (no longer than its limit) that is the
// stop line, and never otherwise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "app/stop_line_scanner.h"

namespace {

// Where the first stop line ends, by the rule written out plainly.
std::optional<std::size_t> endOfFirstStopLine(std::string_view input) {
    for (std::size_t start = 0;;) {
        const std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view line = input.substr(start, end - start);
        if (line.size() <= velmora::StopLineScanner::maxLineBytes && velmora::isStopLine(line)) return end + 1;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte sets the read size, so one input is also split many ways.
    const std::size_t readSize = 1 + data[0] * 17 % 4096;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

    velmora::StopLineScanner scanner;
    std::optional<std::size_t> stoppedAfter;
    for (std::size_t offset = 0; offset < input.size() && !stoppedAfter; offset += readSize) {
        const std::string_view read = input.substr(offset, readSize);
        if (scanner.feed(read)) stoppedAfter = offset + read.size();
    }

    const auto expected = endOfFirstStopLine(input);
    if (expected.has_value() != stoppedAfter.has_value()) std::abort();
    if (expected && (*stoppedAfter < *expected || *stoppedAfter - *expected >= readSize)) std::abort();
    return 0;
}
