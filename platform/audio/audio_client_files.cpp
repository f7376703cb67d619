#include "platform/audio/audio_client_files.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace velmora {

namespace {

namespace fs = std::filesystem;

// Of the cookie libpulse reads this many bytes; a shorter one fails.
constexpr std::uint64_t cookieBytes = 256;

std::optional<fs::path> homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return fs::path(home);
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
        return fs::path(user->pw_dir);
    }
    return std::nullopt;
}

// libpulse's configuration folder: $XDG_CONFIG_HOME/pulse, else
// ~/.config/pulse.
std::optional<fs::path> configFolder(const std::optional<fs::path>& home) {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] != '\0') {
        return fs::path(config) / "pulse";
    }
    if (home) return *home / ".config/pulse";
    return std::nullopt;
}

const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// Where libpulse looks for client.conf: only $PULSE_CLIENTCONFIG when it is
// set; else $PULSE_CONFIG_PATH's, or the legacy ~/.pulse's then the
// configuration folder's, then the system's.
AudioClientFile clientConfiguration() {
    AudioClientFile file{{}, 0, "/dev/null"};
    if (const char* named = std::getenv("PULSE_CLIENTCONFIG")) {
        file.places.emplace_back(named);
        return file;
    }
    const auto home = homeFolder();
    if (const char* folder = std::getenv("PULSE_CONFIG_PATH")) {
        file.places.push_back(fs::path(folder) / "client.conf");
    } else {
        if (home) file.places.push_back(*home / ".pulse/client.conf");
        if (const auto config = configFolder(home)) file.places.push_back(*config / "client.conf");
    }
    file.places.emplace_back("/etc/pulse/client.conf");
    return file;
}

// Where libpulse looks for its cookie: $PULSE_COOKIE, the configuration
// folder's, ~/.pulse-cookie. Without one it sends zeros, as /dev/zero gives.
AudioClientFile cookie() {
    AudioClientFile file{{}, cookieBytes, "/dev/zero"};
    if (const char* named = variable("PULSE_COOKIE")) file.places.emplace_back(named);
    const auto home = homeFolder();
    if (const auto config = configFolder(home)) file.places.push_back(*config / "cookie");
    if (home) {
        file.places.push_back(*home / ".pulse/cookie");
        file.places.push_back(*home / ".pulse-cookie");
    }
    return file;
}

}  // namespace

std::optional<std::string> audioClientFileOverride(const AudioClientFile& file) {
    bool passedOver = false;
    for (const auto& place : file.places) {
        struct stat status {};
        if (::stat(place.c_str(), &status) != 0) continue;
        if (!S_ISREG(status.st_mode)) {
            passedOver = true;
            continue;
        }
        if (static_cast<std::uint64_t>(status.st_size) < file.fewestBytes) continue;
        if (!passedOver) return std::nullopt;
        return place.string();
    }
    if (!passedOver) return std::nullopt;
    return file.standIn;
}

void settleAudioClientFiles() {
    if (const auto path = audioClientFileOverride(clientConfiguration())) ::setenv("PULSE_CLIENTCONFIG", path->c_str(), 1);
    if (const auto path = audioClientFileOverride(cookie())) ::setenv("PULSE_COOKIE", path->c_str(), 1);
}

}  // namespace velmora
