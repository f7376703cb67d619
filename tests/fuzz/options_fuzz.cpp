// Any argument vector: the option search finds probe mode and the locale by
// the rules written out plainly, and the locale can always go into a record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"
#include "text/unicode_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Arguments are separated by NUL bytes, as in the process's own memory.
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back().push_back(static_cast<char>(data[i]));
        }
    }
    const velmora::Locale current{"en_US"};
    const velmora::Options options = velmora::settleOptions(arguments, current);

    const bool probe = std::find(arguments.begin(), arguments.end(), "--probe") != arguments.end();
    if (options.probe != probe) std::abort();

    std::string locale = current.identifier;
    const auto option = std::find(arguments.begin(), arguments.end(), "--locale");
    if (option != arguments.end() && option + 1 != arguments.end()) locale = velmora::validUtf8(*(option + 1));
    if (options.locale.identifier != locale) std::abort();
    if (velmora::validUtf8(options.locale.identifier) != options.locale.identifier) std::abort();
    return 0;
}
