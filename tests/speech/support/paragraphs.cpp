#include "tests/speech/support/paragraphs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <utility>

#include "tests/speech/support/microphone_audio.h"

namespace velmora::testing {

namespace {

constexpr double rate = 16000;

std::vector<float> samplesOf(const Recording& recording) {
    return asMicrophoneAudio(recording, {rate, 1}).samples;
}

// `recordings` one after the other, `pauses[i]` seconds of silence after the i-th.
Paragraph joined(std::string name, const std::vector<Recording>& recordings, const std::vector<double>& pauses) {
    Paragraph paragraph{std::move(name), {}, {}, {}};
    for (std::size_t i = 0; i < recordings.size(); ++i) {
        const auto speech = samplesOf(recordings[i]);
        if (speech.empty()) return {paragraph.name, {}, {}, {}};
        paragraph.samples.insert(paragraph.samples.end(), speech.begin(), speech.end());
        if (i < pauses.size()) paragraph.samples.resize(paragraph.samples.size() + std::size_t(pauses[i] * rate), 0.0f);
        paragraph.reference += (i ? " " : "") + recordings[i].reference;
        paragraph.recordings.push_back(recordings[i].name);
    }
    return paragraph;
}

Paragraph read(std::string name, const std::string& file, std::string reference) {
    const Recording recording{name, std::filesystem::path(VELMORA_NEURAL_RECORDINGS) / file, reference, false};
    // A second of quiet after the last word, as when a reader stops.
    auto samples = samplesOf(recording);
    if (!samples.empty()) samples.resize(samples.size() + std::size_t(rate), 0.0f);
    return {std::move(name), std::move(samples), std::move(reference), {}};
}

}  // namespace

std::vector<Paragraph> paragraphs() {
    std::vector<Recording> austen;
    for (int number : {870, 880, 890, 920, 930}) austen.push_back(librivoxRecording(number));
    std::vector<Recording> cards;
    for (const auto& recording : transcribedRecordings()) {
        if (recording.name.starts_with("cards-")) cards.push_back(recording);
    }
    return {
        joined("austen", austen, {0.4, 1.0, 1.5, 0.7}),
        joined("cards", cards, {0.5, 1.2, 0.8, 1.5}),
        read("two_cities", "two_cities.wav",
             "it was the best of times it was the worst of times it was the age of wisdom it was the age of "
             "foolishness it was the epoch of belief it was the epoch of incredulity it was the season of light it "
             "was the season of darkness it was the spring of hope it was the winter of despair we had everything "
             "before us we had nothing before us we were all going direct to heaven we were all going direct the "
             "other way in short the period was so far like the present period that some of its noisiest "
             "authorities insisted on its being received for good or for evil in the superlative degree of "
             "comparison only"),
        read("beckett", "beckett.wav", "ever tried ever failed no matter try again fail again fail better"),
    };
}

Recording savedAsRecording(const Paragraph& paragraph, const std::filesystem::path& folder) {
    std::vector<std::int16_t> pcm(paragraph.samples.size());
    std::transform(paragraph.samples.begin(), paragraph.samples.end(), pcm.begin(), [](float sample) {
        return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767));
    });
    const auto file = folder / (paragraph.name + "-paragraph.raw");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * sizeof pcm[0]));
    return {paragraph.name, file, paragraph.reference, true};
}

}  // namespace velmora::testing
