#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace velmora::testing {

// A recording of real speech that comes with Debian's pocketsphinx packages.
struct Recording {
    std::string name;
    std::filesystem::path file;
    std::string reference;  // what was said, lower case; empty when unknown
    bool rawPcm16k = false;  // headerless 16 kHz signed 16-bit mono

    friend void PrintTo(const Recording& recording, std::ostream* out) { *out << recording.name; }
};

// The pocketsphinx test recordings with their transcripts: librivox, cards
// and goforward, 16 kHz speech read by people.
std::vector<Recording> transcribedRecordings();

// One of the librivox recordings by its number: 870, 880, 890, 920 or 930.
Recording librivoxRecording(int number);

// The ALSA channel prompts, 48 kHz, each saying its name ("front center", ...).
std::vector<Recording> alsaPrompts();

}  // namespace velmora::testing
