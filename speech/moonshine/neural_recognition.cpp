/*
 * Connects the Moonshine decoder to live transcription. recognizeWithNeuralEngine validates the
 * settings, opens the files, loads the decoder and hands over to transcribeLive; the first step
 * that fails reports through the context and returns. neuralRecognizer packs that function into a
 * recognizer, together with the check on the files' status.
 */
#include "speech/moonshine/neural_recognition.h"

#include "speech/moonshine/moonshine_decoder.h"
#include "speech/recognition/local_speech_recognizer.h"
#include "speech/streaming/live_transcription.h"

namespace velmora {

void recognizeWithNeuralEngine(RecognitionContext& context, const NeuralModelFiles& files,
                               const NeuralSettings& settings, ReviserLoader loadReviser) {
    if (const auto fault = settings.validate()) {
        return context.fail("The neural engine's settings are invalid: " + *fault + ".");
    }
    // Every file opened and checked before either engine loads.
    const auto model = openNeuralModel(files);
    if (const auto fault = model.fault()) return context.fail(fault->message);
    auto decoder = MoonshineDecoder::load(model, settings.runtime);
    if (!decoder.part) return context.fail(decoder.error);
    // The decoder is lent by reference and the opened files are locals, so both last until
    // transcribeLive returns.
    transcribeLive(context, *decoder.part, model.voiceActivity, settings, std::move(loadReviser));
}

std::unique_ptr<SpeechRecognizer> neuralRecognizer(NeuralModelFiles files, NeuralSettings settings,
                                                   ReviserLoader loadReviser) {
    // The lambda keeps its own loadReviser and passes on a copy, so it can be called more than
    // once.
    return localSpeechRecognizer(std::move(files), std::move(settings), neuralModelStatusFault,
                                 [loadReviser](RecognitionContext& context, const NeuralModelFiles& files,
                                               const NeuralSettings& settings) {
                                     recognizeWithNeuralEngine(context, files, settings, loadReviser);
                                 });
}

}  // namespace velmora
