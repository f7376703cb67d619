/*
 * Compares recognizer variants by word error rate over recording conditions and prints a Markdown
 * table, with each variant's worst condition and CPU cost at the bottom. All audio is made before
 * the first dictation, so the variants hear the same samples and a sox failure ends the run early.
 * Rates are kept by variant and then by row, in the order of `rows`, which the printing relies on
 * to pair them with titles.
 */
#include "bench/speech/condition_table.h"

#include <algorithm>
#include <cstdio>

#include "bench/speech/bench_dictation.h"
#include "tests/speech/support/recordings.h"
#include "tests/speech/support/word_error_rate.h"

namespace velmora::bench {

std::vector<ConditionRow> conditionRows() {
    std::vector<ConditionRow> rows;
    for (auto& condition : testing::recordingConditions()) rows.push_back({condition.name, condition});
    // The clean condition once more with a pause of 0, to show what a missing silence at the end
    // does to the rate.
    rows.push_back({"clean, audio ends at the last word", testing::recordingCondition("clean"), 0});
    return rows;
}

void printConditionTable(const std::vector<Variant>& variants, const std::vector<ConditionRow>& rows) {
    const auto recordings = testing::transcribedRecordings();
    std::vector<std::vector<testing::MicrophoneAudio>> audio;  // per row, per recording
    for (const auto& row : rows) {
        auto& rowAudio = audio.emplace_back();
        for (const auto& recording : recordings) {
            rowAudio.push_back(testing::inCondition(recording, row.condition, row.pauseSeconds, recordings));
            if (rowAudio.back().samples.empty()) {
                std::printf("sox could not make %s in the condition %s\n", recording.name.c_str(), row.title.c_str());
                return;
            }
        }
    }

    std::vector<std::vector<double>> rates(variants.size());  // per variant, per row
    std::vector<double> cpuPerAudioSecond(variants.size());
    for (std::size_t v = 0; v < variants.size(); ++v) {
        const auto recognizer = variants[v].recognizer();
        // A dictation of no audio, whose CPU time stands for the model load and is taken off each
        // later dictation of this variant.
        const auto load = dictate(*recognizer, testing::MicrophoneAudio{{}, {48000, 2}}, {}, 0);
        double cpuSeconds = 0;
        double audioSeconds = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            testing::WordErrors errors;
            for (std::size_t i = 0; i < recordings.size(); ++i) {
                const auto outcome = dictate(*recognizer, audio[r][i], {}, load.cpuSeconds);
                errors += testing::wordErrors(recordings[i].reference, outcome.finished ? outcome.transcript : "(error)");
                cpuSeconds += outcome.cpuSeconds;
                audioSeconds += audio[r][i].seconds();
            }
            rates[v].push_back(errors.rate());
            std::printf("%s, %s: WER %.3f\n", variants[v].name.c_str(), rows[r].title.c_str(), errors.rate());
        }
        // 30 s of CPU for 120 s of audio gives 0.250.
        cpuPerAudioSecond[v] = audioSeconds > 0 ? cpuSeconds / audioSeconds : 0.0;
    }

    std::printf("\n| condition |");
    for (const auto& variant : variants) std::printf(" %s |", variant.name.c_str());
    std::printf("\n|---|");
    for (std::size_t v = 0; v < variants.size(); ++v) std::printf("---|");
    std::printf("\n");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::printf("| %s |", rows[r].title.c_str());
        for (std::size_t v = 0; v < variants.size(); ++v) std::printf(" %.3f |", rates[v][r]);
        std::printf("\n");
    }
    std::printf("| **worst condition** |");
    for (std::size_t v = 0; v < variants.size(); ++v) {
        // Needs at least one row. Rates of 0.120, 0.300 and 0.250 give index 1, which also picks
        // the title; on a tie the earlier row is named.
        const auto worst = std::max_element(rates[v].begin(), rates[v].end()) - rates[v].begin();
        std::printf(" **%.3f** (%s) |", rates[v][worst], rows[worst].title.c_str());
    }
    std::printf("\n| CPU s per audio s, all at once |");
    for (double cpu : cpuPerAudioSecond) std::printf(" %.3f |", cpu);
    std::printf("\n");
}

}  // namespace velmora::bench
