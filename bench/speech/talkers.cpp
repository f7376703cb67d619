/*
 * Turns recordings into a looped babble of voices, and counts how often a transcript says the same
 * phrase back to back. The two functions keep no state and do not call each other.
 */
#include "bench/speech/talkers.h"

#include <algorithm>

#include "speech/text/transcript_words.h"
#include "tests/speech/support/microphone_audio.h"
#include "tests/speech/support/recording_conditions.h"

namespace velmora::bench {

namespace {

constexpr double rate = 16000;

}  // namespace

// Tries each phrase length at every start, since a repeat can begin mid-text: "so thank you thank
// you" gives 2, at length 2 from the second word. Text without repeats gives 1, and text without
// words 0.
std::size_t longestRepeat(const std::string& text) {
    const auto words = transcriptWords(text);
    std::size_t longest = words.empty() ? 0 : 1;
    for (std::size_t length = 1; length <= 8; ++length) {
        for (std::size_t start = 0; start + length <= words.size(); ++start) {
            std::size_t times = 1;
            for (auto next = start + length; next + length <= words.size(); next += length) {
                if (!std::equal(words.begin() + start, words.begin() + start + length, words.begin() + next)) break;
                ++times;
            }
            longest = std::max(longest, times);
        }
    }
    return longest;
}

std::vector<float> fiveTalkers(const std::vector<testing::Recording>& recordings, double seconds) {
    std::vector<float> mixed(std::size_t(seconds * rate), 0.0f);
    for (std::size_t voice = 0; voice < 5 && voice < recordings.size(); ++voice) {
        const auto talker = testing::asMicrophoneAudio(recordings[voice], {rate, 1}).samples;
        // Must come before the modulo below, which would divide by zero.
        if (talker.empty()) return {};
        // Evens out the voices: a talker measured at 0.1 gets a gain of 0.2.
        const double gain = 0.02 / testing::activeSpeechLevel(talker);
        // Voice 2 of 160000 samples starts at 64000, two fifths into its loop.
        const std::size_t offset = voice * talker.size() / 5;
        for (std::size_t i = 0; i < mixed.size(); ++i) {
            mixed[i] += static_cast<float>(talker[(offset + i) % talker.size()] * gain);
        }
    }
    return mixed;
}

}  // namespace velmora::bench
