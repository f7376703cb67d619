#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dictation/ports/speech_recognizer.h"
#include "tests/speech/support/audio_feeder.h"

namespace velmora::bench {

// A row of a table: an engine with one set of settings.
struct Variant {
    std::string name;
    std::function<std::unique_ptr<SpeechRecognizer>()> recognizer;
    // Every column; otherwise only the columns every variant runs.
    bool everyLevel = false;
};

// How a column hands the recordings (or the ALSA prompts) to the variant:
// each a dictation of its own.
struct Column {
    std::string title;
    bool prompts = false;
    double level = 1;
    double pauseSeconds = 1;  // silence after the speech, before the audio ends
    double speed = testing::allAtOnce;  // 1: real time; the cell adds end of audio to final, median / worst
    bool everyVariant = true;
    bool measuresCpu = false;  // the CPU column is this one's (the first when none is)
};

// Prints a Markdown table, a row as soon as it is measured: per column the
// word error rate, then the model load (an empty dictation: start to final),
// how many finals of the first column are punctuated, and the process's CPU
// time per second of audio in the CPU column, model load excluded.
void printVariantTable(const std::vector<Variant>& variants, const std::vector<Column>& columns);

}  // namespace velmora::bench
