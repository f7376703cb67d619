#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/speech/decoder.h"
#include "platform/speech/transcript.h"

namespace velmora {

// Decodes a dictation as a series of utterances split at the speaker's
// pauses, so the work at the end, and the memory the search holds, depend on
// the last utterance only. One decoder serves the whole dictation, so what it
// learnt about the speaker's level carries over.
class UtteranceSegmenter {
public:
    explicit UtteranceSegmenter(std::unique_ptr<Decoder> decoder);

    // Each returns false on an engine error, after which the segmenter is done.
    bool start();
    // Decodes a short chunk; pauses are only noticed between chunks.
    bool process(std::span<const std::int16_t> chunk);
    // Ends the utterance in progress once all audio has been processed.
    bool finish();

    const Transcript& transcript() const { return transcript_; }

private:
    bool endUtterance();

    std::unique_ptr<Decoder> decoder_;
    Transcript transcript_;
    bool heardSpeech_ = false;
};

}  // namespace velmora
