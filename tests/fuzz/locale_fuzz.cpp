// Any locale environment: the identifier is the first non-empty of LC_ALL,
// LC_MESSAGES and LANG without its codeset or modifier, American English for
// none or the C locale, and always valid UTF-8 that a record can carry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/locale.h"
#include "text/unicode_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The three variables' values are separated by NUL bytes, as in the
    // environment itself; a missing one is unset.
    std::vector<std::string> values(1);
    for (std::size_t i = 0; i < size && values.size() <= 3; ++i) {
        if (data[i] == 0) {
            values.emplace_back();
        } else {
            values.back().push_back(static_cast<char>(data[i]));
        }
    }
    // The entries are this target's own (putenv): setenv keeps a copy of
    // every value it was ever given, which over millions of inputs runs out
    // of memory.
    static std::string entries[3];
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string chosen;
    for (std::size_t i = 0; i < 3; ++i) {
        ::unsetenv(names[i]);
        if (i < values.size()) {
            entries[i] = std::string(names[i]) + "=" + values[i];
            ::putenv(entries[i].data());
            if (chosen.empty()) chosen = values[i];
        }
    }
    const std::string identifier = velmora::currentLocale().identifier;

    if (identifier.empty() || identifier.find_first_of(".@") != std::string::npos) std::abort();
    if (velmora::validUtf8(identifier) != identifier) std::abort();
    const std::string_view name = std::string_view(chosen).substr(0, chosen.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") {
        if (identifier != "en_US") std::abort();
    } else if (velmora::validUtf8(name) == name && identifier != name) {
        std::abort();
    }
    return 0;
}
