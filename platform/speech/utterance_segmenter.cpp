/*
 * Feeds chunks to one decoder and ends an utterance when heard speech pauses or runs too long,
 * moving its words into the transcript. start() comes first and finish() last. With a decoder that
 * decodes twice, process() leaves a revision due at each such end, and reviseEndedUtterance() must
 * run before the next chunk, because it also starts the next utterance.
 */
#include "platform/speech/utterance_segmenter.h"

#include <cassert>

#include "platform/speech/audio_converter.h"

namespace velmora {

UtteranceSegmenter::UtteranceSegmenter(std::unique_ptr<Decoder> decoder, const DecoderSettings& settings)
    : decoder_(std::move(decoder)),
      longestUtteranceSamples_(static_cast<std::size_t>(settings.longestUtteranceSeconds * AudioConverter::outputRate)),
      quickFinal_(settings.quickFinal) {}

bool UtteranceSegmenter::start() { return startUtterance(); }

bool UtteranceSegmenter::process(std::span<const std::int16_t> chunk) {
    assert(!revisionDue_ && "the ended utterance is revised before more audio comes");
    if (!decoder_->process(chunk)) return false;
    const bool inSpeech = decoder_->inSpeech();
    if (inSpeech) heardSpeech_ = true;
    if (heardSpeech_) speechSamples_ += chunk.size();
    if (decoder_->decodesTwice()) audio_.append(chunk, heardSpeech_);
    // Silence before any speech ends nothing, however long; the length limit counts from the chunk
    // in which speech was first heard.
    if (heardSpeech_ && (!inSpeech || speechSamples_ >= longestUtteranceSamples_)) {
        if (!endUtterance()) return false;
        if (decoder_->decodesTwice()) {
            revisionDue_ = true;
            // The next utterance is not started yet: that would clear the audio the second pass
            // needs.
            return true;
        }
        return startUtterance();
    }
    transcript_.setCurrent(decoder_->hypothesis());
    return true;
}

bool UtteranceSegmenter::reviseEndedUtterance(const std::function<bool()>& stopped) {
    assert(revisionDue_);
    revisionDue_ = false;
    const auto words = decoder_->decodeWhole(audio_.samples(), stopped);
    if (words) {
        // When stopped without words, the first-pass words stay and the next utterance still
        // starts.
        transcript_.reviseLastFinished(*words);
    } else if (!stopped()) {
        return false;  // an engine error
    }
    return startUtterance();
}

bool UtteranceSegmenter::finish() {
    if (!quickFinal_) return endUtterance();
    // The utterance stays open in the decoder, which is done with.
    transcript_.finishCurrent(decoder_->hypothesis());
    return true;
}

bool UtteranceSegmenter::startUtterance() {
    audio_.clear();
    return decoder_->startUtterance();
}

bool UtteranceSegmenter::endUtterance() {
    if (!decoder_->endUtterance()) return false;
    transcript_.finishCurrent(decoder_->hypothesis());
    heardSpeech_ = false;
    speechSamples_ = 0;
    return true;
}

}  // namespace velmora
