#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// libpulse opens its client configuration and its cookie itself, by name and
// with opens that block: a FIFO in one of those places would hold the
// connection, and with it the stop, for good. So each place it would read is
// looked at first, by its status alone, and one that is there but is not a
// regular file (a FIFO, a device, a folder) counts as missing: its variable
// then names what libpulse would have read next, or a harmless stand-in.

// One file libpulse reads: the places it tries, in its order, and what it
// makes of them.
struct AudioClientFile {
    std::vector<std::filesystem::path> places;
    std::uint64_t fewestBytes = 0;  // a shorter file is passed over
    std::string standIn;            // what to read when no place serves
};

// The path to name in the file's variable so that libpulse opens no place
// that is not a regular file: the first regular one of at least
// `fewestBytes` after such a place, else the stand-in. None when libpulse
// would meet no such place: the environment stays as it is.
std::optional<std::string> audioClientFileOverride(const AudioClientFile& file);

// Settles PULSE_CLIENTCONFIG and PULSE_COOKIE so, from this process's
// environment and libpulse's default places. Before any thread starts: it
// changes the environment.
void settleAudioClientFiles();

}  // namespace velmora
