#pragma once

#include <string>
#include <vector>

#include "bench/speech/variant_table.h"
#include "tests/speech/support/recording_conditions.h"

namespace velmora::bench {

// A row of the table: the recordings in one condition, with this much
// silence (or noise, or the room's sound) after the speech.
struct ConditionRow {
    std::string title;
    testing::RecordingCondition condition;
    double pauseSeconds = 1;
};

// Every condition with a pause of 1 s after the speech, and the clean
// recordings ending at the last word.
std::vector<ConditionRow> conditionRows();

// Measures each variant (all at once, each recording a dictation of its
// own) in every row, printing a line per variant and row as it goes, then
// a Markdown table: a row per condition, a column per variant, the word
// error rate; then the worst condition's, which is the table's summary, and
// the process's CPU time per second of audio over all rows.
void printConditionTable(const std::vector<Variant>& variants, const std::vector<ConditionRow>& rows);

}  // namespace velmora::bench
