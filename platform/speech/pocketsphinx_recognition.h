#pragma once

#include "platform/recognition_worker.h"
#include "platform/speech/decoder_settings.h"
#include "platform/speech/model_files.h"

namespace velmora {

// Recognises the context's request with pocketsphinx, on the task's worker
// thread: loads the model, decodes the audio as it comes, reports partial
// results and ends with one final result or one error.
void recognizeWithPocketsphinx(RecognitionContext& context, const ModelFiles& files, const DecoderSettings& settings);

}  // namespace velmora
