#pragma once

#include "dictation/ports/speech_recognizer.h"
#include "speech/pocketsphinx/decoder_settings.h"
#include "speech/pocketsphinx/pocketsphinx_model_files.h"
#include "speech/recognition/recognition_worker.h"

namespace velmora {

// Recognises the context's request with pocketsphinx, on the task's worker
// thread: loads the model, decodes the audio as it comes, reports partial
// results and ends with one final result or one error.
void recognizeWithPocketsphinx(RecognitionContext& context, const PocketsphinxModelFiles& files, const DecoderSettings& settings);

// The recognizer for an installed pocketsphinx model, decoding with `settings`.
std::unique_ptr<SpeechRecognizer> pocketsphinxRecognizer(PocketsphinxModelFiles files, DecoderSettings settings = {});

}  // namespace velmora
