#pragma once

#include <filesystem>
#include <vector>

namespace velmora {

// What a confined process may still do with files: read below these paths
// (folders or single files), nothing else. Writing, creating, removing,
// renaming and executing are denied everywhere.
struct ConfinementPolicy {
    std::vector<std::filesystem::path> readable;

    // Absolute paths only: a relative one would depend on the working folder.
    bool validate() const;
};

}  // namespace velmora
