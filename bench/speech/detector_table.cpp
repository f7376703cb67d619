/*
 * Compares, frame by frame, what the voice detector takes for speech with where the speaker can be
 * heard in the clean recording. speakerFrames labels the clean audio, heardFrames runs a detector
 * over the same recording in a condition, and printDetectorTable counts how often the two
 * coincide, for each threshold. Both sides cut the audio into frames of the same size from its
 * first sample, which is what lets their indices be compared.
 */
#include "bench/speech/detector_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "speech/engine_kit/setting_fields.h"
#include "speech/streaming/silero_voice_detector.h"
#include "speech/streaming/streaming_transcriber.h"
#include "tests/speech/support/recording_conditions.h"

namespace velmora::bench {

namespace {

// Shared by the labels, the detector's input and the conversion of its spans, which must all use
// one size.
constexpr std::size_t frame = StreamingTranscriber::windowSamples;
const std::vector<float> thresholds = {0.5f, 0.7f, 0.9f, 0.95f};
constexpr double longestSpeechSeconds = 30;  // longer than any recording

// Mean power in dB: a constant 0.1 has power 0.01 and gives -20. The small term keeps the
// logarithm finite, so pure zeros give -120. The span must not be empty, as its size is the
// divisor.
double decibels(std::span<const float> samples) {
    double energy = 0;
    for (float sample : samples) energy += double(sample) * sample;
    return 10 * std::log10(energy / samples.size() + 1e-12);
}

// Each frame of the clean recording: +1 the speaker's (within 15 dB of its
// 90th percentile frame), -1 silent (40 dB or more below it), 0 between.
std::vector<int> speakerFrames(const std::vector<float>& clean) {
    std::vector<double> levels;
    // A last piece shorter than a frame is dropped, here and in heardFrames.
    for (std::size_t at = 0; at + frame <= clean.size(); at += frame) {
        levels.push_back(decibels({clean.data() + at, frame}));
    }
    // Audio shorter than one frame has no levels, and the percentile below would index an empty
    // vector.
    if (levels.empty()) return {};
    auto sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    // With 50 frames this is index 45 of the sorted levels. Measuring from a loud frame rather
    // than from a fixed level makes the labels independent of the recording's gain.
    const double loud = sorted[sorted.size() * 9 / 10];
    std::vector<int> kinds;
    // With loud at -20 dB, a frame at -30 is the speaker's, one at -65 is silent, and one at -50
    // is 0 and left out of both shares.
    for (double level : levels) kinds.push_back(level > loud - 15 ? 1 : level < loud - 40 ? -1 : 0);
    return kinds;
}

// The detector at `threshold`, with short pauses and utterances so that it
// follows the audio closely.
VoiceDetectorSettings followingSettings(float threshold) {
    return {.speechThreshold = threshold, .faintAudioFloor = 0, .pauseSeconds = 0.1, .shortestSpeechSeconds = 0.05};
}

// Which frames of `audio` the detector takes for speech, at `threshold`.
std::optional<std::vector<bool>> heardFrames(const OpenedModelFile& model, float threshold,
                                             const std::vector<float>& audio) {
    // A new detector for each recording and threshold, so nothing heard in one carries over to the
    // next.
    auto detector =
        SileroVoiceDetector::load(model, followingSettings(threshold), RuntimeSettings{}, longestSpeechSeconds);
    if (!detector.part) return std::nullopt;
    // A window at a time, as the transcriber gives it the audio.
    for (std::size_t at = 0; at + frame <= audio.size(); at += frame) detector.part->accept({audio.data() + at, frame});
    // Speech may still be open when the audio stops; flushing comes before the spans are taken so
    // that it is ended and counted too.
    detector.part->flush();
    std::vector<bool> heard(audio.size() / frame, false);
    while (const auto span = detector.part->takeEndedSpeech()) {
        // Both ends round down and the end is exclusive: a span from 2.5 to 6.5 frames marks
        // frames 2 to 5. The limit guards against a span that reaches past the last whole frame.
        for (auto at = span->start / frame; at < std::min<std::uint64_t>(span->end / frame, heard.size()); ++at) {
            heard[at] = true;
        }
    }
    return heard;
}

}  // namespace

void printDetectorTable(const NeuralModelFiles& files, const std::vector<std::string>& rowsHolding) {
    const auto model = openNeuralModel(files);
    const auto recordings = testing::transcribedRecordings();
    const auto clean = testing::recordingCondition("clean");
    std::printf("settings of the detector, speechThreshold each column's: %s %s\n\n",
                settingsText(followingSettings(thresholds.front())).c_str(), settingsText(RuntimeSettings{}).c_str());
    std::printf("| condition |");
    for (float threshold : thresholds) std::printf(" %.2f: speaker · silent |", threshold);
    std::printf("\n|---|");
    for (std::size_t i = 0; i < thresholds.size(); ++i) std::printf("---|");
    std::printf("\n");
    for (const auto& condition : testing::recordingConditions()) {
        const bool chosen = rowsHolding.empty() || std::any_of(rowsHolding.begin(), rowsHolding.end(), [&](auto& text) {
                                return condition.name.find(text) != std::string::npos;
                            });
        if (!chosen) continue;
        // One recording twice: labels from its clean form, audio as the detector gets it in the
        // condition. Both are made once per condition and reused for each threshold.
        struct Heard {
            std::vector<int> kinds;
            std::vector<float> audio;
        };
        std::vector<Heard> items;
        for (const auto& recording : recordings) {
            items.push_back({speakerFrames(testing::inCondition(recording, clean, 1, recordings, {16000, 1}).samples),
                             testing::inCondition(recording, condition, 1, recordings, {16000, 1}).samples});
        }
        std::printf("| %s |", condition.name.c_str());
        for (float threshold : thresholds) {
            std::size_t speaker = 0, speakerHeard = 0, silent = 0, silentHeard = 0;
            for (const auto& item : items) {
                const auto heard = heardFrames(model.voiceActivity, threshold, item.audio);
                if (!heard) {
                    // The line break first ends the half-printed row; the rest of the table is
                    // given up.
                    std::printf("\nthe voice detector could not be loaded\n");
                    return;
                }
                for (std::size_t at = 0; at < std::min(item.kinds.size(), heard->size()); ++at) {
                    if (item.kinds[at] > 0) {
                        ++speaker;
                        speakerHeard += (*heard)[at];
                    } else if (item.kinds[at] < 0) {
                        ++silent;
                        silentHeard += (*heard)[at];
                    }
                }
            }
            // The floor of 1 avoids dividing by zero, so a share without frames prints as 0.00.
            // Otherwise 180 heard of 200 give 0.90.
            std::printf(" %.2f · %.2f |", speakerHeard / std::max(1.0, double(speaker)),
                        silentHeard / std::max(1.0, double(silent)));
        }
        std::printf("\n");
    }
}

}  // namespace velmora::bench
