/*
 * Reads a list of language codes line by line into a set, and refuses the whole text at the first
 * line it does not understand.
 */
#include "speech/whisper/language_list.h"

#include <algorithm>

namespace velmora {

std::optional<std::set<std::string, std::less<>>> readLanguageList(std::string_view text) {
    std::set<std::string, std::less<>> languages;
    while (!text.empty()) {
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        // A last line without a line break takes all that is left, and the empty rest ends the
        // loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.starts_with('#')) continue;
        const bool code = line.size() >= 2 && line.size() <= 3 &&
                          std::all_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        // The set refuses a code it already holds, which is how a repeated one is noticed.
        if (!code || !languages.emplace(line).second) return std::nullopt;
    }
    if (languages.empty()) return std::nullopt;
    return languages;
}

}  // namespace velmora
