/*
 * Builds the search list in order of precedence from three plain strings, so the rules do not
 * depend on the process's environment; a thin wrapper supplies the real variables.
 */
#include "platform/system/xdg_data_directories.h"

#include <cstdlib>
#include <string_view>

namespace velmora {

namespace {

bool usable(const char* value) { return value != nullptr && value[0] == '/'; }

}  // namespace

std::vector<std::filesystem::path> xdgDataDirectories(const char* dataHome, const char* home, const char* dataDirs) {
    std::vector<std::filesystem::path> directories;
    if (usable(dataHome)) {
        directories.emplace_back(dataHome);
    } else if (usable(home)) {
        directories.push_back(std::filesystem::path(home) / ".local/share");
    }

    std::string_view list = dataDirs != nullptr && dataDirs[0] != '\0' ? dataDirs : "/usr/local/share:/usr/share";
    std::size_t taken = 0;
    // Only absolute entries count towards the limit: "/a::rel:/b" yields /a and /b and counts two.
    // The last entry has no colon, so substr takes the whole rest and the loop ends there.
    while (!list.empty() && taken < dataDirsTaken) {
        const auto colon = list.find(':');
        const auto entry = list.substr(0, colon);
        if (!entry.empty() && entry.front() == '/') {
            directories.emplace_back(entry);
            ++taken;
        }
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return directories;
}

std::vector<std::filesystem::path> xdgDataDirectoriesFromEnvironment() {
    return xdgDataDirectories(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), std::getenv("XDG_DATA_DIRS"));
}

}  // namespace velmora
