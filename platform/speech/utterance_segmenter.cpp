#include "platform/speech/utterance_segmenter.h"

namespace velmora {

UtteranceSegmenter::UtteranceSegmenter(std::unique_ptr<Decoder> decoder) : decoder_(std::move(decoder)) {}

bool UtteranceSegmenter::start() { return decoder_->startUtterance(); }

bool UtteranceSegmenter::process(std::span<const std::int16_t> chunk) {
    if (!decoder_->process(chunk)) return false;
    const bool inSpeech = decoder_->inSpeech();
    if (inSpeech) heardSpeech_ = true;
    if (heardSpeech_ && !inSpeech) return endUtterance() && decoder_->startUtterance();
    transcript_.setCurrent(decoder_->hypothesis());
    return true;
}

bool UtteranceSegmenter::finish() { return endUtterance(); }

bool UtteranceSegmenter::endUtterance() {
    if (!decoder_->endUtterance()) return false;
    transcript_.finishCurrent(decoder_->hypothesis());
    heardSpeech_ = false;
    return true;
}

}  // namespace velmora
