#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// Whether a line read from standard input asks the run to stop.
bool isStopLine(std::string_view line);

// Splits standard input into lines as it arrives and spots the stop line.
// Memory stays flat whatever arrives: a line longer than `maxLineBytes` can
// never be the stop line, so it is dropped as it streams.
class StopLineScanner {
public:
    static constexpr std::size_t maxLineBytes = 1024;

    // True once a line completed by `text` is the stop line.
    bool feed(std::string_view text);

private:
    std::string line_;
    bool overlong_ = false;
};

}  // namespace velmora
