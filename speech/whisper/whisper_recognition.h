#pragma once

#include <memory>
#include <optional>
#include <string>

#include "dictation/ports/speech_recognizer.h"
#include "speech/recognition/recognition_worker.h"
#include "speech/streaming/neural_settings.h"
#include "speech/streaming/reviser_loading.h"
#include "speech/whisper/whisper_model_files.h"
#include "speech/whisper/whisper_settings.h"

namespace velmora {

// The multilingual model, and the language a locale dictates in with it.
struct MultilingualModel {
    WhisperModelFiles files;
    std::string language;  // "de"

    bool operator==(const MultilingualModel&) const = default;
};

// The streaming transcriber's settings for Whisper: English's, but with
// more audio kept around each utterance, for Whisper often drops a word cut
// close (docs/benchmarks.md).
NeuralSettings multilingualTranscription();

// The multilingual engine's settings: the streaming transcriber's and
// Whisper's own.
struct MultilingualSettings {
    NeuralSettings neural = multilingualTranscription();
    WhisperSettings whisper;

    static constexpr auto fields() {
        using namespace setting_fields;
        using S = MultilingualSettings;
        return std::tuple{PartOf{&S::neural}, PartOf{&S::whisper}};
    }
    std::optional<std::string> validate() const;
};

// Recognises the context's request with the multilingual engine, on the
// task's worker thread, as the English neural engine does.
void recognizeWithWhisperEngine(RecognitionContext& context, const MultilingualModel& model,
                                const MultilingualSettings& settings);

// How the multilingual model decodes as the reviser of another engine: as
// it does by default, but with a beam of eight hypotheses. It decodes only
// ended speech in a loud room, where the beam writes about a fifth fewer
// word errors than greedy decoding (bench/speech context, docs/benchmarks.md).
WhisperSettings revisionDecoding();
// What the reviser may use: two threads. Its decodes come at pauses and at
// the stop, where the final waits for them; the partials stay on one.
RuntimeSettings revisionRuntime();

// The multilingual model as the reviser of another engine in a loud room:
// loads it for `model.language`, its files opened and checked first; none
// when they fail or it cannot load.
ReviserLoader whisperReviser(MultilingualModel model, WhisperSettings settings = revisionDecoding(),
                             RuntimeSettings runtime = revisionRuntime());

// The recognizer for a locale the multilingual model serves.
std::unique_ptr<SpeechRecognizer> multilingualRecognizer(MultilingualModel model, MultilingualSettings settings = {});

}  // namespace velmora
