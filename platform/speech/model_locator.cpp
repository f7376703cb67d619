/*
 * Maps a locale identifier to the paths of an installed model. The identifier is vetted before it
 * becomes part of a path, then the data directories are tried in order, then the Debian model.
 * Only the model's folder is looked up, not the files in it.
 */
#include "platform/speech/model_locator.h"

#include <array>
#include <string_view>

namespace velmora {

namespace {

const std::filesystem::path debianModel = "/usr/share/pocketsphinx/model/en-us";
constexpr std::array<std::string_view, 3> debianModelLocales = {"en_US", "en-US", "en"};

// The identifier comes from the command line: it must name one folder and
// nothing above it.
bool safePathComponent(const std::string& identifier) {
    // Refusing a leading dot rules out "." and "..". The explicit length 2 keeps the zero byte in
    // the search set; without it the set would end at the slash.
    return !identifier.empty() && identifier.front() != '.' &&
           identifier.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

bool isDirectory(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

ModelLocator::ModelLocator(std::vector<std::filesystem::path> dataDirectories)
    : dataDirectories_(std::move(dataDirectories)) {}

std::optional<ModelFiles> ModelLocator::locate(const std::string& identifier) const {
    if (!safePathComponent(identifier)) return std::nullopt;

    for (const auto& directory : dataDirectories_) {
        const auto folder = directory / "velmora-speech" / "models" / identifier;
        // The first folder found wins, even if its contents are incomplete; later directories are
        // not tried.
        if (isDirectory(folder)) {
            return ModelFiles{folder / "acoustic", folder / "language.lm.bin", folder / "dictionary.dict"};
        }
    }

    for (auto locale : debianModelLocales) {
        // The match is exact, so "en_us" finds nothing here.
        if (identifier == locale && isDirectory(debianModel)) {
            return ModelFiles{debianModel / "en-us", debianModel / "en-us.lm.bin", debianModel / "cmudict-en-us.dict"};
        }
    }
    return std::nullopt;
}

}  // namespace velmora
