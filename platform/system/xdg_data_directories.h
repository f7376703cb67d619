#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace velmora {

// How many entries of $XDG_DATA_DIRS are taken, the first ones: each costs
// the start-up a search and a confinement rule, so a list of thousands
// would hold back the stop for seconds.
inline constexpr std::size_t dataDirsTaken = 64;

// The XDG base directories for data, most important first: $XDG_DATA_HOME
// (default $HOME/.local/share), then each entry of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share), up to its first `dataDirsTaken` absolute
// ones. Unset, empty and relative values are ignored, as the XDG rules ask. Null arguments stand for unset variables.
std::vector<std::filesystem::path> xdgDataDirectories(const char* dataHome, const char* home, const char* dataDirs);

// The same, read from this process's environment.
std::vector<std::filesystem::path> xdgDataDirectoriesFromEnvironment();

}  // namespace velmora
