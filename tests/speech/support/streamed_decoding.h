#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "speech/engine_kit/opened_model_file.h"
#include "speech/streaming/neural_settings.h"
#include "speech/streaming/segment_decoder.h"

namespace velmora::testing {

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
    std::optional<double> roomSeparationDecibels;  // as the transcriber measured it at the stop
    // What the reader saw last before the stop; empty when nothing was.
    std::string lastPartial() const { return reports.empty() ? std::string() : reports.back().text; }
};

// An engine's decoder, loaded once, decoding 16 kHz audio two ways: streamed,
// as a dictation hears it, and whole, as one decode of all of it.
class StreamedDecoding {
public:
    virtual ~StreamedDecoding() = default;

    virtual bool loaded() const = 0;

    // The final transcript of `samples` streamed through the engine's
    // transcriber in pieces of 0.1 s on a virtual clock (decodes take no
    // time, so the partial results fall due as the audio alone decides):
    // the same words every run. "(failed)" when the decoder failed.
    std::string streamed(std::span<const float> samples) { return streamedRun(samples).final; }
    // The same, with every transcript reported before the stop.
    StreamedRun streamedRun(std::span<const float> samples);
    // One decode of all of `samples`.
    std::string whole(std::span<const float> samples);

    // Ended speech is decoded by `reviser` from now on (null: by the decoder).
    void reviseEndedSpeechWith(SegmentDecoder* reviser) { reviser_ = reviser; }

protected:
    virtual SegmentDecoder& segmentDecoder() = 0;
    virtual const OpenedModelFile& voiceActivity() const = 0;
    virtual const NeuralSettings& neuralSettings() const = 0;

private:
    SegmentDecoder* reviser_ = nullptr;
};

}  // namespace velmora::testing
