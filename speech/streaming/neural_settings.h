#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "speech/engine_kit/setting_fields.h"
#include "speech/text/partial_stabilizer.h"

namespace velmora {

// The neural engine's settings, one struct for each part that reads them.
// The defaults were measured with bench/speech/run, which sweeps these
// fields. Each lists its fields once (see setting_fields.h); `validate()`
// names the first field out of its range, or none.

// Where the voice activity detector hears speech.
struct VoiceDetectorSettings {
    // The detector's speech probability threshold.
    float speechThreshold = 0.5f;
    // Audio whose samples all stay below this (full scale 1) while no speech
    // is heard is kept from the detector: too faint to be speech (quiet
    // speech at a tenth of our recordings' level peaks 20 dB above it), and a
    // silent microphone then costs next to nothing. 0 gives the detector all.
    float faintAudioFloor = 0.001f;  // -60 dBFS
    // A pause at least this long ends an utterance.
    double pauseSeconds = 0.5;
    // Speech shorter than this is not an utterance (a click, a cough).
    double shortestSpeechSeconds = 0.25;

    static constexpr auto fields() {
        using namespace setting_fields;
        using S = VoiceDetectorSettings;
        return std::tuple{
            field("speechThreshold", &S::speechThreshold, above(0).below(1)),
            field("faintAudioFloor", &S::faintAudioFloor, atLeast(0).below(1, "full scale")),
            field("pauseSeconds", &S::pauseSeconds, above(0)),
            field("shortestSpeechSeconds", &S::shortestSpeechSeconds, atLeast(0)),
        };
    }
    std::optional<std::string> validate() const;
};

// How the transcriber cuts the speech into utterances and decodes them.
struct TranscriberSettings {
    // Audio between two decodes of the open utterance, for partial results.
    // Against 0.5 s, live words show sooner and a stop finds the last decode
    // fresher, for more decoding while speech lasts.
    double partialCadenceSeconds = 0.3;
    // The share of the time the decoder may spend on partial results: after a
    // decode that took t seconds the next waits at least t / share of audio,
    // so long utterances cost no more than this share of a core.
    double partialDecodeShare = 0.4;
    // Audio kept before an utterance's detected onset and after its end.
    double marginSeconds = 0.2;
    // How far back from the moment speech is detected an open utterance
    // starts: the detector needs about this long to be sure.
    double onsetLookbackSeconds = 0.6;
    // Speech without a pause is cut at the quietest point of the last
    // `cutSearchSeconds` once an utterance is this long, so every decode's
    // cost and memory stay bounded. The detector ends speech this long too.
    double longestUtteranceSeconds = 20.0;
    double cutSearchSeconds = 4.0;
    // The most speech an ended utterance is decoded with, itself and the
    // utterances before it: more context, better words, at a cost that grows
    // with it at every pause and at the stop.
    double contextSeconds = 20.0;
    // More words than this for each second of audio decoded are the model
    // running on past the speech; read speech carries about three.
    double mostWordsPerSecond = 6.0;
    // Digital silence after the audio of every decode of ended speech: the
    // model writes the last words and their punctuation best when it hears
    // quiet after them, as a whole recording gives it (the pauses themselves
    // are not decoded). 0 for none.
    double closingSilenceSeconds = 0.6;
    // The room is loud (noise, other people talking) when the quietest
    // twentieth of the dictation's audio lies less than this below its
    // loudest tenth (`RoomLoudness`): then ended speech is decoded by the
    // reviser, when there is one. Clean speech, even without a pause, lies
    // 24 dB apart or more; under 20 dB of noise, or in a reverberant room, 21
    // or more; 10 dB of babble brings it within 17 to 23. 0: never loud;
    // above 120 (digital silence against full scale): always.
    double loudRoomSeparationDecibels = 22.0;

    static constexpr auto fields() {
        using namespace setting_fields;
        using S = TranscriberSettings;
        return std::tuple{
            field("partialCadenceSeconds", &S::partialCadenceSeconds, above(0)),
            field("partialDecodeShare", &S::partialDecodeShare, above(0).atMost(1)),
            field("marginSeconds", &S::marginSeconds, atLeast(0)),
            field("onsetLookbackSeconds", &S::onsetLookbackSeconds, atLeast(0)),
            field("cutSearchSeconds", &S::cutSearchSeconds, above(0)),
            field("longestUtteranceSeconds", &S::longestUtteranceSeconds, LongerThan{&S::cutSearchSeconds}),
            field("contextSeconds", &S::contextSeconds, above(0)),
            field("mostWordsPerSecond", &S::mostWordsPerSecond, above(0)),
            field("closingSilenceSeconds", &S::closingSilenceSeconds, atLeast(0).atMost(5)),
            field("loudRoomSeparationDecibels", &S::loudRoomSeparationDecibels, atLeast(0).atMost(200)),
        };
    }
    std::optional<std::string> validate() const;
};

// What ONNX Runtime may use.
struct RuntimeSettings {
    // Inference threads for the recognizer and the detector; the host runs
    // on the same desktop.
    int threads = 1;

    static constexpr auto fields() {
        using namespace setting_fields;
        return std::tuple{field("threads", &RuntimeSettings::threads, atLeast(1).atMost(64))};
    }
    std::optional<std::string> validate() const;
};

struct NeuralSettings {
    VoiceDetectorSettings detector;
    TranscriberSettings transcriber;
    // Decodes come at the transcriber's cadence, so two that agree suffice.
    PartialStabilizerSettings partials{.agreementSeconds = 0.3};
    RuntimeSettings runtime;

    static constexpr auto fields() {
        using namespace setting_fields;
        using S = NeuralSettings;
        return std::tuple{PartOf{&S::detector}, PartOf{&S::transcriber}, PartOf{&S::partials}, PartOf{&S::runtime}};
    }
    std::optional<std::string> validate() const;
};

}  // namespace velmora
