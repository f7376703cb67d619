/*
 * Gathers recordings installed with system packages and pairs each with the words spoken in it.
 * One parser turns transcription files into names, paths and references for the librivox and cards
 * sets, while goforward and the ALSA prompts are listed by hand. Only the transcriptions are
 * opened here; the audio paths are put together without checking that the files exist.
 */
#include "tests/speech/support/recordings.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>

namespace velmora::testing {

namespace {

const std::filesystem::path testData = "/usr/share/pocketsphinx/test/data";

// Lines like "<s> ten of clubs  </s> (001)".
std::vector<Recording> fromTranscription(const std::filesystem::path& transcription) {
    // The lazy first group leaves out the spaces before the closing mark, so the line above gives
    // "ten of clubs" and "001".
    static const std::regex line(R"(<s>\s*(.*?)\s*</s>\s*\((\S+)\))");
    std::vector<Recording> recordings;
    std::ifstream in(transcription);
    for (std::string text; std::getline(in, text);) {
        std::smatch match;
        // A line of another shape is skipped, and a transcription that cannot be opened yields an
        // empty list.
        if (!std::regex_search(text, match, line)) continue;
        const std::string id = match[2];
        recordings.push_back({id, transcription.parent_path() / (id + ".wav"), match[1], false});
    }
    return recordings;
}

}  // namespace

std::vector<Recording> transcribedRecordings() {
    auto recordings = fromTranscription(testData / "librivox/transcription");
    for (auto& card : fromTranscription(testData / "cards/cards.transcription")) {
        // The file path already holds the bare id, so the prefix changes only the name.
        card.name = "cards-" + card.name;
        recordings.push_back(std::move(card));
    }
    recordings.push_back({"goforward", testData / "goforward.raw", "go forward ten meters", true});
    return recordings;
}

Recording librivoxRecording(int number) {
    const std::string name = "sense_and_sensibility_01_austen_64kb-0" + std::to_string(number);
    for (auto& recording : fromTranscription(testData / "librivox/transcription")) {
        if (recording.name == name) return recording;
    }
    // A number without a transcript line gives a recording with an empty name and path.
    return {};
}

std::vector<Recording> alsaPrompts() {
    std::vector<Recording> prompts;
    for (const char* name : {"Front_Center", "Front_Left", "Front_Right", "Rear_Center", "Rear_Left", "Rear_Right",
                             "Side_Left", "Side_Right"}) {
        const auto file = std::filesystem::path("/usr/share/sounds/alsa") / (std::string(name) + ".wav");
        // Each says its name: "Front_Center" is "front center".
        std::string said = name;
        std::transform(said.begin(), said.end(), said.begin(),
                       [](unsigned char c) { return c == '_' ? ' ' : static_cast<char>(std::tolower(c)); });
        prompts.push_back({name, file, said, false});
    }
    return prompts;
}

}  // namespace velmora::testing
