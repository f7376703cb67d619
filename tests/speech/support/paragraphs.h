#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/speech/support/recordings.h"

namespace velmora::testing {

// Speech as people dictate it, with the pauses of someone thinking between
// phrases: the context a decode of one phrase alone lacks.
struct Paragraph {
    std::string name;
    std::vector<float> samples;  // 16 kHz mono
    std::string reference;       // what was said, lower case
    std::vector<std::string> recordings;  // the names of the recordings it was made of

    friend void PrintTo(const Paragraph& paragraph, std::ostream* out) { *out << paragraph.name; }
};

// The librivox sentences, and the cards, each set joined with pauses of
// 0.4–1.5 s; and the two passages read in the neural engine's wheel (in
// <neural root>/recordings once scripts/setup has run). A paragraph whose
// audio sox cannot read has no samples.
std::vector<Paragraph> paragraphs();

// `paragraph` written into `folder` as a recording of its own (headerless
// 16 kHz 16-bit), for what plays recordings.
Recording savedAsRecording(const Paragraph& paragraph, const std::filesystem::path& folder);

}  // namespace velmora::testing
