#include "bench/speech/engine_variants.h"

#include "platform/neural/neural_speech_recognizer.h"
#include "platform/speech/pocketsphinx_speech_recognizer.h"

namespace velmora::bench {
namespace {

template <typename Recognizer, typename Files, typename Settings>
Variant variant(std::string name, const Files& files, const Settings& settings, bool everyLevel) {
    return {std::move(name), [files, settings] { return std::make_unique<Recognizer>(files, settings); }, everyLevel};
}

// The defaults, then one row per change of them.
template <typename Recognizer, typename Files, typename Settings>
class Sweep {
public:
    explicit Sweep(const Files& files) : files_(files) {
        variants_.push_back(variant<Recognizer>("**these settings**", files_, Settings{}, true));
    }
    template <typename Change>
    Sweep& add(std::string name, Change change, bool everyLevel = false) {
        Settings settings;
        change(settings);
        variants_.push_back(variant<Recognizer>(std::move(name), files_, settings, everyLevel));
        return *this;
    }
    std::vector<Variant> variants() const { return variants_; }

private:
    Files files_;
    std::vector<Variant> variants_;
};

}  // namespace

Variant pocketsphinxEngine(const ModelFiles& files) {
    return variant<PocketsphinxSpeechRecognizer>("pocketsphinx", files, DecoderSettings{}, true);
}

Variant neuralEngine(const NeuralModelFiles& files) {
    return variant<NeuralSpeechRecognizer>("Moonshine Tiny (neural)", files, NeuralSettings{}, true);
}

std::vector<Variant> pocketsphinxVariants(const ModelFiles& files) {
    using S = DecoderSettings;
    const S defaults;
    return Sweep<PocketsphinxSpeechRecognizer, ModelFiles, S>(files)
        .add("first pass alone", [](S& s) { s.secondPass = false; }, true)
        .add("open utterance searched at the end", [](S& s) { s.quickFinal = false; })
        .add("without the live mean", [](S& s) { s.liveMean = false; })
        .add("`-remove_noise no`", [](S& s) { s.removeNoise = false; })
        .add("`-maxhmmpf 5000`", [](S& s) { s.maxActiveHmms = 5000; }, true)
        .add("`-topn 4`", [](S& s) { s.topGaussians = 4; }, true)
        .add("`-maxhmmpf 5000 -topn 4`", [](S& s) { s.maxActiveHmms = 5000; s.topGaussians = 4; }, true)
        .add(defaults.flatLexiconPass ? "`-fwdflat no`" : "`-fwdflat yes`",
             [](S& s) { s.flatLexiconPass = !s.flatLexiconPass; })
        .add("`-bestpath no`", [](S& s) { s.bestPath = false; })
        .variants();
}

std::vector<Variant> neuralVariants(const NeuralModelFiles& files) {
    using S = NeuralSettings;
    return Sweep<NeuralSpeechRecognizer, NeuralModelFiles, S>(files)
        .add("partials every 0.2 s", [](S& s) { s.partialCadenceSeconds = 0.2; })
        .add("partials every 0.5 s", [](S& s) { s.partialCadenceSeconds = 0.5; })
        .add("partial decodes 0.2 of the time", [](S& s) { s.partialDecodeShare = 0.2; })
        .add("partial decodes 0.8 of the time", [](S& s) { s.partialDecodeShare = 0.8; })
        .add("pause 0.3 s ends an utterance", [](S& s) { s.pauseSeconds = 0.3; })
        .add("pause 1 s ends an utterance", [](S& s) { s.pauseSeconds = 1.0; })
        .add("speech threshold 0.35", [](S& s) { s.speechThreshold = 0.35f; })
        .add("speech threshold 0.65", [](S& s) { s.speechThreshold = 0.65f; })
        .add("detector given all audio", [](S& s) { s.faintAudioFloor = 0; })
        .add("faint audio below -50 dBFS", [](S& s) { s.faintAudioFloor = 0.00316f; }, true)
        .add("2 threads", [](S& s) { s.threads = 2; }, true)
        .variants();
}

}  // namespace velmora::bench
