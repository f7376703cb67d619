#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/speech/support/recording_conditions.h"
#include "tests/speech/support/recordings.h"

namespace velmora::bench {

// A recording cut to its speech, as 16 kHz signed 16-bit mono samples in a
// file of its own, so playing it starts with the first word and ends with
// the last.
struct TrimmedSpeech {
    std::string name;
    std::string reference;
    std::filesystem::path rawFile;
    double seconds = 0;
    double speechStartsAt = 0;  // after the file's start: the room's sound before it
};

// Writes one file per recording into `folder`; a recording sox cannot read,
// or whose file cannot be written, is left out.
std::vector<TrimmedSpeech> trimmedSpeech(const std::vector<testing::Recording>& recordings,
                                         const std::filesystem::path& folder);

// The same speech in `condition` (babble made of `others`, never of the
// speech's own recording), after `leadSeconds` of the room's sound alone, in
// files of its own in `folder`; speech sox cannot put in the condition, or
// whose file cannot be written, is left out.
std::vector<TrimmedSpeech> inCondition(const std::vector<TrimmedSpeech>& speeches,
                                       const testing::RecordingCondition& condition,
                                       const std::vector<testing::Recording>& others, double leadSeconds,
                                       const std::filesystem::path& folder);

}  // namespace velmora::bench
