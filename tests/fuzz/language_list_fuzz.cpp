// Any languages.txt: the reader either refuses it or gives at least one
// code, each of two or three lower-case letters, that the text holds as a
// line of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "speech/whisper/language_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto languages = velmora::readLanguageList(input);
    if (!languages) return 0;
    if (languages->empty()) std::abort();
    const std::string lines = "\n" + std::string(input) + "\n";
    for (const auto& code : *languages) {
        if (code.size() < 2 || code.size() > 3) std::abort();
        for (const char c : code) {
            if (c < 'a' || c > 'z') std::abort();
        }
        if (lines.find("\n" + code + "\n") == std::string::npos && lines.find("\n" + code + "\r\n") == std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
