#pragma once

#include <string>
#include <vector>

#include "platform/speech/decoder_settings.h"
#include "platform/speech/model_files.h"
#include "tests/speech/support/recordings.h"

namespace velmora::bench {

// A row of the README's decoder settings table: a change from the defaults.
struct Variant {
    std::string name;
    DecoderSettings settings;
    // Every column; otherwise the recordings at ×1 only (with and without a
    // pause), which is where the variants differ.
    bool everyLevel = false;
};

// The defaults first, then each variant the README's table shows.
std::vector<Variant> decoderVariants();

// Word error rates of each variant on the test recordings and the ALSA
// prompts at three input levels, each recording a dictation of its own
// followed by a pause, and the task's CPU time per second of audio; printed
// as the README's Markdown table, a row as soon as it is measured.
void printDecoderTable(const ModelFiles& files, const std::vector<Variant>& variants, double loadCpuSeconds);

}  // namespace velmora::bench
