#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "speech/pocketsphinx/decoder.h"
#include "speech/pocketsphinx/transcript.h"
#include "speech/pocketsphinx/utterance_audio.h"

namespace velmora {

// Decodes a dictation as a series of utterances split at the speaker's
// pauses, so the work at the end, and the memory the search holds, depend on
// the last utterance only. One decoder serves the whole dictation, so what it
// learnt about the speaker's level carries over.
//
// With a second pass, an utterance that ends at a pause is decoded again
// while the speaker pauses, on the same decoder: a second decoder would cost
// as much memory again (see docs/design.md, Decoder settings). New audio waits for
// the pass meanwhile.
class UtteranceSegmenter {
public:
    // Reads settings.leadInSeconds, settings.longestUtteranceSeconds and
    // settings.quickFinal.
    UtteranceSegmenter(std::unique_ptr<Decoder> decoder, const DecoderSettings& settings);

    // Each returns false on an engine error, after which the segmenter is done.
    bool start();
    // Decodes a short chunk; pauses are only noticed between chunks. Once an
    // utterance's speech is heard, the utterance is decoded again from a
    // point its speech fixes (fromSpeechOnset), so the same speech gives
    // the same words however the capture's buffers fell. When the
    // chunk ends an utterance, its first-pass words join the finished ones
    // and, with a second pass, revisionDue() holds until
    // reviseEndedUtterance() has run.
    bool process(std::span<const std::int16_t> chunk);
    bool revisionDue() const { return revisionDue_; }
    // The second pass over the utterance that just ended: its words replace
    // the first pass's, and the next utterance begins. Once `stopped` returns
    // true the pass ends early and the first pass's words stand.
    bool reviseEndedUtterance(const std::function<bool()>& stopped);
    // Ends the utterance in progress once all audio has been processed, with
    // its first-pass words (its streaming ones with settings.quickFinal): a
    // second pass would keep the final waiting.
    bool finish();

    const Transcript& transcript() const { return transcript_; }

private:
    bool startUtterance();
    bool endUtterance();

    std::unique_ptr<Decoder> decoder_;
    Transcript transcript_;
    UtteranceAudio audio_;
    const std::size_t longestUtteranceSamples_;
    const bool quickFinal_;
    std::size_t speechSamples_ = 0;  // since the utterance's speech began
    bool heardSpeech_ = false;
    // Whether the utterance is still to be decoded again from its speech's
    // onset, and whether the next one will be.
    bool onsetToFind_ = false;
    bool nextHasOnset_ = true;
    bool revisionDue_ = false;
};

}  // namespace velmora
