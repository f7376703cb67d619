#include "app/tool_confinement.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

#include <link.h>

#include "speech/engine_choice/model_locator.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

// Enough for any model folder; bounds the walk over a data directory.
constexpr int modelEntriesWalked = 1000;

int addLibraryFolder(dl_phdr_info* library, std::size_t, void* readable) {
    if (library->dlpi_name == nullptr || library->dlpi_name[0] != '/') return 0;
    std::error_code error;
    const auto real = fs::canonical(library->dlpi_name, error);
    if (!error) static_cast<std::vector<fs::path>*>(readable)->push_back(real.parent_path());
    return 0;
}

// A model folder, and where the links in it lead (the build folder links
// the model files the setup unpacked elsewhere).
void addModelFolder(const fs::path& folder, std::vector<fs::path>& readable) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return;
    readable.push_back(folder);
    fs::recursive_directory_iterator entry(folder, fs::directory_options::follow_directory_symlink, error);
    for (int walked = 0; !error && entry != fs::recursive_directory_iterator() && walked < modelEntriesWalked;
         entry.increment(error), ++walked) {
        if (!entry->is_symlink(error)) continue;
        const auto target = fs::canonical(entry->path(), error);
        if (!error) readable.push_back(target);
        error.clear();
    }
}

// libpulse's client.conf and cookie, wherever its variables or the XDG
// layout put them.
void addAudioClientFiles(std::vector<fs::path>& readable) {
    for (const char* variable : {"PULSE_COOKIE", "PULSE_CLIENTCONFIG"}) {
        if (const char* file = std::getenv(variable)) readable.emplace_back(file);
    }
    const char* home = std::getenv("HOME");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/') readable.push_back(fs::path(configHome) / "pulse");
    if (home != nullptr && home[0] == '/') {
        for (const char* entry : {".config/pulse", ".pulse", ".pulse-cookie"}) {
            readable.push_back(fs::path(home) / entry);
        }
    }
}

}  // namespace

ConfinementPolicy toolConfinementPolicy() {
    ConfinementPolicy policy;
    auto& readable = policy.readable;
    readable = {"/usr", "/lib", "/lib64", "/etc", "/proc", "/sys", "/dev/null", "/dev/zero", "/dev/urandom"};
    dl_iterate_phdr(addLibraryFolder, &readable);
    std::error_code error;
    const auto program = fs::read_symlink("/proc/self/exe", error);
    // <prefix>/libexec/velmora-speech/velmora-speech
    if (!error) readable.push_back(program.parent_path().parent_path().parent_path());
    for (const auto& directory : modelDataDirectories()) addModelFolder(directory / "velmora-speech", readable);
    addAudioClientFiles(readable);
    // Relative paths from the environment have no place in it; many
    // libraries share a folder.
    std::erase_if(readable, [](const fs::path& path) { return !path.is_absolute(); });
    std::sort(readable.begin(), readable.end());
    readable.erase(std::unique(readable.begin(), readable.end()), readable.end());
    return policy;
}

}  // namespace velmora
