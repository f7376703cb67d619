#include "speech/pocketsphinx/utterance_segmenter.h"

#include <cassert>

#include "dictation/ports/audio_format.h"
#include "speech/pocketsphinx/speech_onset.h"
#include "speech/recognition/engine_audio.h"

namespace velmora {

namespace {

// Frames of the quiet before the speech decoded with it: more than the
// engine's voice activity detection keeps before speech (20).
constexpr std::size_t leadFramesBeforeOnset = 30;

}  // namespace

UtteranceSegmenter::UtteranceSegmenter(std::unique_ptr<Decoder> decoder, const DecoderSettings& settings)
    : decoder_(std::move(decoder)),
      audio_(static_cast<std::size_t>(settings.leadInSeconds * engineSampleRate)),
      longestUtteranceSamples_(static_cast<std::size_t>(settings.longestUtteranceSeconds * engineSampleRate)),
      quickFinal_(settings.quickFinal) {}

bool UtteranceSegmenter::start() { return startUtterance(); }

bool UtteranceSegmenter::process(std::span<const std::int16_t> chunk) {
    assert(!revisionDue_ && "the ended utterance is revised before more audio comes");
    if (!decoder_->process(chunk)) return false;
    const bool speechHeard = heardSpeech_ || decoder_->inSpeech();
    audio_.append(chunk, speechHeard);
    // Where the capture's frames fell against the speech changes the words:
    // decoding again from a point the speech fixes makes the same speech
    // give the same words. The onset is looked for once the lead-in is
    // kept, to measure the quiet by: at the start of a dictation that may be
    // a little after the engine first hears speech.
    if (speechHeard && onsetToFind_ && audio_.samples().size() >= audio_.leadInSamples()) {
        onsetToFind_ = false;
        const auto aligned = fromSpeechOnset(audio_.samples(), leadFramesBeforeOnset * decoder_->frameShift());
        if (!decoder_->restartUtterance(aligned)) return false;
    }
    const bool inSpeech = decoder_->inSpeech();
    if (inSpeech) heardSpeech_ = true;
    if (heardSpeech_) speechSamples_ += chunk.size();
    if (heardSpeech_ && (!inSpeech || speechSamples_ >= longestUtteranceSamples_)) {
        if (!endUtterance()) return false;
        // An utterance cut inside speech is followed by one without an onset.
        nextHasOnset_ = !inSpeech;
        if (decoder_->decodesTwice()) {
            revisionDue_ = true;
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
    onsetToFind_ = nextHasOnset_;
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
