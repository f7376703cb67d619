#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "speech/moonshine/moonshine_decoder.h"
#include "speech/moonshine/neural_model_files.h"
#include "speech/streaming/neural_settings.h"

namespace velmora::testing {

// The neural engine's decoder, loaded once, decoding 16 kHz audio two ways:
// streamed, as a dictation hears it, and whole, as one decode of all of it.
// What a streamed dictation showed: every partial a reader saw (each
// transcript as the engine's stabilizer shows it, when that changed), in
// order, and the final.
struct StreamedRun {
    struct Report {
        std::string text;
        bool isRevision = false;
    };
    std::vector<Report> reports;  // the partials before the stop
    std::string final;            // "(failed)" when the decoder failed
    // What the reader saw last before the stop; empty when nothing was.
    std::string lastPartial() const { return reports.empty() ? std::string() : reports.back().text; }
};

class NeuralDecoding {
public:
    // Loads the model; `loaded()` says whether it could.
    NeuralDecoding(const NeuralModelFiles& files, const NeuralSettings& settings);

    bool loaded() const { return decoder_ != nullptr; }

    // The final transcript of `samples` streamed through the engine's
    // transcriber in pieces of 0.1 s on a virtual clock (decodes take no
    // time, so the partial results fall due as the audio alone decides):
    // the same words every run. "(failed)" when the decoder failed.
    std::string streamed(std::span<const float> samples);
    // The same, with every transcript reported before the stop.
    StreamedRun streamedRun(std::span<const float> samples);
    // One decode of all of `samples`.
    std::string whole(std::span<const float> samples);

private:
    OpenedNeuralModel model_;
    NeuralSettings settings_;
    std::unique_ptr<MoonshineDecoder> decoder_;
};

}  // namespace velmora::testing
