#pragma once

#include "speech/engine_kit/opened_model_file.h"
#include "speech/recognition/recognition_worker.h"
#include "speech/streaming/neural_settings.h"
#include "speech/streaming/reviser_loading.h"
#include "speech/streaming/segment_decoder.h"
#include "speech/text/written_text.h"

namespace velmora {

// What every neural engine does once its decoder is loaded, on the task's
// worker thread: loads the voice activity detector, transcribes the audio
// as it comes through the streaming transcriber, reports partial results
// and ends with one final result or one error. With `loadReviser`, the
// ended speech of a loud room is decoded by the reviser it loads. The
// transcript is written in `typography`.
void transcribeLive(RecognitionContext& context, SegmentDecoder& decoder, const OpenedModelFile& voiceActivity,
                    const NeuralSettings& settings, ReviserLoader loadReviser = {}, const Typography& typography = {});

}  // namespace velmora
