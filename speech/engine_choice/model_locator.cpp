/*
 * Maps a locale identifier to an installed model by probing folders under the data directories.
 * Each stage goes through all the directories before the next, less specific one begins, so an
 * exact match in the last directory beats a language match in the first. The result carries the
 * engine's own file type, which later selects the engine.
 */
#include "speech/engine_choice/model_locator.h"

#include <string_view>

#include "platform/system/xdg_data_directories.h"
#include "speech/whisper/start_sequence.h"

namespace velmora {

namespace {

// The identifier comes from the command line: it must name one folder and
// nothing above it.
bool safePathComponent(const std::string& identifier) {
    // The view is given its length of 2 because a plain C string would end at the null character
    // and leave it out of the search.
    return !identifier.empty() && identifier.front() != '.' &&
           identifier.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

// The error_code overload makes a path that cannot be examined count as no directory instead of
// throwing.
bool isDirectory(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// "en" for "en_GB", "en-AU" or "en_US.UTF-8"; empty when there is nothing
// before the region.
std::string languageOf(const std::string& identifier) {
    // A bare "en" gives an empty result, so locate does not search the same folder twice, and
    // englishReviser has to compare with "en" itself.
    const auto end = identifier.find_first_of("_-.@");
    return end == std::string::npos ? std::string() : identifier.substr(0, end);
}

}  // namespace

ModelLocator::ModelLocator(std::vector<std::filesystem::path> dataDirectories)
    : dataDirectories_(std::move(dataDirectories)) {}

std::optional<InstalledModel> ModelLocator::locate(const std::string& identifier) const {
    if (!safePathComponent(identifier)) return std::nullopt;
    if (auto model = locateFolder(identifier)) return model;
    const auto language = languageOf(identifier);
    if (!language.empty()) {
        if (auto model = locateFolder(language)) return model;
    }
    if (auto model = debianModelFor(identifier)) return model;
    return locateMultilingual(identifier);
}

std::optional<InstalledModel> ModelLocator::locateMultilingual(const std::string& identifier) const {
    const auto language = whisperLanguageOf(identifier);
    if (language.empty()) return std::nullopt;
    for (const auto& directory : dataDirectories_) {
        const auto folder = directory / "velmora-speech" / "models" / "multilingual";
        if (!isDirectory(folder)) continue;
        const auto served = whisperLanguagesIn(folder);
        // The first multilingual folder found decides: if it does not serve the language, later
        // directories are not tried.
        if (!served || !served->contains(language)) return std::nullopt;
        return MultilingualModel{whisperModelIn(folder), language};
    }
    return std::nullopt;
}

std::optional<MultilingualModel> ModelLocator::englishReviser(const std::string& identifier) const {
    if (!safePathComponent(identifier) || (identifier != "en" && languageOf(identifier) != "en")) return std::nullopt;
    for (const auto& directory : dataDirectories_) {
        const auto folder = directory / "velmora-speech" / "models" / "multilingual";
        // Unlike locateMultilingual, this passes over a folder that holds no model and tries the
        // next directory.
        if (holdsWhisperModel(folder)) return MultilingualModel{whisperModelIn(folder), "en"};
    }
    return std::nullopt;
}

std::optional<InstalledModel> ModelLocator::locateFolder(const std::string& name) const {
    for (const auto& directory : dataDirectories_) {
        const auto folder = directory / "velmora-speech" / "models" / name;
        if (!isDirectory(folder)) continue;
        // The first existing folder settles the search; whatever is not a neural model is taken as
        // a pocketsphinx one.
        if (holdsNeuralModel(folder)) return neuralModelIn(folder);
        return pocketsphinxModelIn(folder);
    }
    return std::nullopt;
}

std::vector<std::filesystem::path> modelDataDirectories() {
    auto directories = xdgDataDirectoriesFromEnvironment();
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Added last, so the environment's directories win. A program at /usr/lib/velmora/tool gives
    // /usr/share; if the link cannot be read, the entry is left out.
    if (!error) directories.push_back(program.parent_path().parent_path().parent_path() / "share");
    return directories;
}

}  // namespace velmora
