/*
 * Runs every variant through the columns' dictations and prints the figures as a Markdown row. The
 * audio is converted once, before the first row, and shared by all variants. Each variant gets one
 * recognizer, which first does empty dictations to time the model load and then serves all its
 * columns. The load's CPU time goes into each later dictation, so that the CPU figure can leave it
 * out.
 */
#include "bench/speech/variant_table.h"

#include <algorithm>
#include <cstdio>

#include "bench/speech/bench_dictation.h"
#include "tests/speech/support/microphone_audio.h"
#include "tests/speech/support/recordings.h"
#include "tests/speech/support/word_error_rate.h"

namespace velmora::bench {
namespace {

struct Recorded {
    std::string reference;
    testing::MicrophoneAudio audio;
};

std::vector<Recorded> load(const std::vector<testing::Recording>& recordings) {
    std::vector<Recorded> loaded;
    for (const auto& recording : recordings) loaded.push_back({recording.reference, testing::asMicrophoneAudio(recording)});
    return loaded;
}

// The fastest of a few empty dictations: the model load, wall and CPU.
DictationOutcome modelLoad(SpeechRecognizer& recognizer) {
    DictationOutcome fastest;
    for (int i = 0; i < 2; ++i) {
        const auto outcome = dictate(recognizer, testing::MicrophoneAudio{{}, {48000, 2}}, {}, 0);
        // Wall time alone picks the run; the CPU time is that same run's, not the smallest seen.
        if (i == 0 || outcome.endToFinalSeconds < fastest.endToFinalSeconds) fastest = outcome;
    }
    return fastest;
}

}  // namespace

void printVariantTable(const std::vector<Variant>& variants, const std::vector<Column>& columns) {
    const auto recordings = load(testing::transcribedRecordings());
    const auto prompts = load(testing::alsaPrompts());
    const auto cpuColumn = std::find_if(columns.begin(), columns.end(), [](const Column& c) { return c.measuresCpu; });
    // Needs at least one column. It stays a reference into `columns`, because the loop below
    // recognises the CPU column by its address.
    const Column& measuredCpu = cpuColumn == columns.end() ? columns.front() : *cpuColumn;

    std::printf("| variant |");
    for (const auto& column : columns) std::printf(" %s |", column.title.c_str());
    std::printf(" model load s | punctuated finals | CPU s per audio s, %s |\n|---|", measuredCpu.title.c_str());
    // The three extra cells are the fixed columns at the end; the variant's own was printed with
    // the heading, so six columns give ten cells.
    for (std::size_t i = 0; i < columns.size() + 3; ++i) std::printf("---|");
    std::printf("\n");

    for (const auto& variant : variants) {
        const auto recognizer = variant.recognizer();
        const auto load = modelLoad(*recognizer);
        std::printf("| %s |", variant.name.c_str());
        double cpuSeconds = 0;
        double audioSeconds = 0;
        std::size_t punctuated = 0;
        std::size_t finals = 0;
        for (const auto& column : columns) {
            // The cell stays empty but is still printed, so later cells keep their columns.
            if (!variant.everyLevel && !column.everyVariant) {
                std::printf(" |");
                continue;
            }
            testing::WordErrors errors;
            std::vector<double> endToFinal;
            for (const auto& recorded : column.prompts ? prompts : recordings) {
                const auto outcome = dictate(*recognizer, recorded.audio,
                                             {column.speed, column.level, column.pauseSeconds}, load.cpuSeconds);
                // An unfinished dictation is scored as the text "(error)", so it still weighs on
                // the rate and a partial transcript earns nothing.
                errors += testing::wordErrors(recorded.reference, outcome.finished ? outcome.transcript : "(error)");
                endToFinal.push_back(outcome.endToFinalSeconds);
                // Finals are counted as they run, so a variant that skips the first column shows
                // "0 of 0".
                if (&column == &columns.front()) {
                    ++finals;
                    if (testing::hasPunctuation(outcome.transcript)) ++punctuated;
                }
                if (&column == &measuredCpu) {
                    cpuSeconds += outcome.cpuSeconds;
                    // The pause is audio the engine also works through: 3 s of speech with a 1 s
                    // pause counts as 4 s.
                    audioSeconds += recorded.audio.seconds() + column.pauseSeconds;
                }
            }
            std::sort(endToFinal.begin(), endToFinal.end());
            if (column.speed > 0) {
                // With an even count this takes the upper of the two middle values: index 2 of
                // four.
                std::printf(" %.3f · %.3f / %.3f |", errors.rate(), endToFinal[endToFinal.size() / 2], endToFinal.back());
            } else {
                std::printf(" %.3f |", errors.rate());
            }
            std::fflush(stdout);
        }
        // No audio was added up if the variant skipped the CPU column; the figure is then 0
        // instead of a division by zero.
        std::printf(" %.3f | %zu of %zu | %.3f |\n", load.endToFinalSeconds, punctuated, finals,
                    audioSeconds > 0 ? cpuSeconds / audioSeconds : 0.0);
    }
}

}  // namespace velmora::bench
