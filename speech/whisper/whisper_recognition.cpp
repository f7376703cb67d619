/*
 * Puts the Whisper model to work in two roles: as a recognizer of its own, and as the reviser of
 * another engine. Both open and check the files, then load a WhisperDecoder from them. The
 * recognizer's path hands the decoder and the voice activity file to the live transcription and
 * reports failures through the context. The reviser's path returns the decoder together with its
 * files, and a failure there is just a null pointer.
 */
#include "speech/whisper/whisper_recognition.h"

#include "speech/recognition/local_speech_recognizer.h"
#include "speech/streaming/live_transcription.h"
#include "speech/whisper/whisper_decoder.h"

namespace velmora {

NeuralSettings multilingualTranscription() {
    NeuralSettings settings;
    settings.transcriber.marginSeconds = 0.3;
    return settings;
}

std::optional<std::string> MultilingualSettings::validate() const { return settingsFault(*this); }

void recognizeWithWhisperEngine(RecognitionContext& context, const MultilingualModel& model,
                                const MultilingualSettings& settings) {
    // Settings come first, since checking them costs nothing beside opening and loading a model.
    if (const auto fault = settings.validate()) {
        return context.fail("The multilingual engine's settings are invalid: " + *fault + ".");
    }
    // Every file opened and checked before either engine loads.
    const auto opened = openWhisperModel(model.files);
    if (const auto fault = opened.fault()) return context.fail(fault->message);
    auto decoder = WhisperDecoder::load(opened, model.language, settings.whisper, settings.neural.runtime);
    if (!decoder.part) return context.fail(decoder.error);
    // The opened files and the decoder are locals of this function and are destroyed when it
    // returns, so nothing may hold on to them after this call.
    transcribeLive(context, *decoder.part, opened.voiceActivity, settings.neural, {}, typographyOf(model.language));
}

namespace {

// The decoder with the files it was loaded from.
class OwnedWhisperDecoder final : public SegmentDecoder {
public:
    OwnedWhisperDecoder(OpenedWhisperModel model, std::unique_ptr<WhisperDecoder> decoder)
        : model_(std::move(model)), decoder_(std::move(decoder)) {}
    std::optional<std::string> decode(std::span<const float> samples) override { return decoder_->decode(samples); }
    std::vector<HeardWord> lastHeardWords() const override { return decoder_->lastHeardWords(); }

private:
    // Declared before the decoder so that it is destroyed after it: members go in reverse order,
    // and the files outlast the decoder loaded from them.
    OpenedWhisperModel model_;
    std::unique_ptr<WhisperDecoder> decoder_;
};

}  // namespace

WhisperSettings revisionDecoding() {
    WhisperSettings settings;
    // Eight is also the top of the range WhisperSettings allows for the beam.
    settings.beamSize = 8;
    return settings;
}

RuntimeSettings revisionRuntime() { return {.threads = 2}; }

ReviserLoader whisperReviser(MultilingualModel model, WhisperSettings settings, RuntimeSettings runtime) {
    // The loader keeps its own copies, so it may run after the arguments are gone. Nothing is
    // opened until it is called, and each call opens the files and loads a decoder anew.
    return [model = std::move(model), settings, runtime]() -> std::unique_ptr<SegmentDecoder> {
        auto opened = openWhisperModel(model.files);
        if (opened.fault()) return nullptr;
        auto decoder = WhisperDecoder::load(opened, model.language, settings, runtime);
        if (!decoder.part) return nullptr;
        return std::make_unique<OwnedWhisperDecoder>(std::move(opened), std::move(decoder.part));
    };
}

std::unique_ptr<SpeechRecognizer> multilingualRecognizer(MultilingualModel model, MultilingualSettings settings) {
    const auto partials = settings.neural.partials;
    // The first function answers whether the model can be used from the files' status, without
    // loading it; the second does the recognition. Each captures its own copy of the model.
    return std::make_unique<LocalSpeechRecognizer>(
        [model] { return !whisperModelStatusFault(model.files); },
        [model, settings](RecognitionContext& context) { recognizeWithWhisperEngine(context, model, settings); },
        partials);
}

}  // namespace velmora
