/*
 * Builds the lists of named recognizer configurations that the benchmarks measure. Each Variant
 * carries a function that makes a recognizer from its own copies of the model files and settings,
 * so no engine is created while a list is built. Sweep makes such a list for one engine by
 * starting from the default settings and changing them separately for each row. Once wrapped as
 * Variants, both engines fit in one list, which conditionVariants relies on.
 */
#include "bench/speech/engine_variants.h"

#include "speech/moonshine/neural_recognition.h"
#include "speech/pocketsphinx/pocketsphinx_recognition.h"

namespace velmora::bench {
namespace {

// An engine's recognizer for its model files and settings.
template <typename Files, typename Settings>
using RecognizerOf = std::unique_ptr<SpeechRecognizer> (*)(Files, Settings);

// The lambda captures the function pointer, files and settings by value, so the Variant stays
// usable after the caller's arguments are gone. Each call of it asks for a new recognizer. The
// name is a sink parameter and is moved; everyLevel is handed on unchanged.
template <typename Files, typename Settings>
Variant variant(RecognizerOf<Files, Settings> recognizer, std::string name, const Files& files,
                const Settings& settings, bool everyLevel) {
    return {std::move(name), [recognizer, files, settings] { return recognizer(files, settings); }, everyLevel};
}

// The defaults, then one row per change of them.
template <typename Files, typename Settings>
class Sweep {
public:
    // The unchanged defaults go in first, so a list from a Sweep has its baseline at the top
    // whatever is added later.
    Sweep(RecognizerOf<Files, Settings> recognizer, const Files& files) : recognizer_(recognizer), files_(files) {
        variants_.push_back(variant(recognizer_, "**these settings**", files_, Settings{}, true));
    }
    // Applies the change to fresh default settings, not to those of the row before, so changes do
    // not pile up: after a row that sets 2 Gaussians, the next is back at the default unless it
    // sets them itself. A row that needs several changes makes them all in one lambda. Returning
    // the Sweep lets the calls be chained.
    template <typename Change>
    Sweep& add(std::string name, Change change, bool everyLevel = false) {
        Settings settings;
        change(settings);
        variants_.push_back(variant(recognizer_, std::move(name), files_, settings, everyLevel));
        return *this;
    }
    // Returns a copy because the chains below call this on a temporary Sweep; a reference into it
    // would dangle once the full expression ends.
    std::vector<Variant> variants() const { return variants_; }

private:
    RecognizerOf<Files, Settings> recognizer_;
    Files files_;
    std::vector<Variant> variants_;
};

// The neural engine without a reviser: its settings alone.
std::unique_ptr<SpeechRecognizer> neuralAlone(NeuralModelFiles files, NeuralSettings settings) {
    // Has exactly the two parameters RecognizerOf requires, so that its address can be given to
    // variant and Sweep.
    return neuralRecognizer(std::move(files), std::move(settings));
}

}  // namespace

Variant pocketsphinxEngine(const PocketsphinxModelFiles& files) {
    return variant(&pocketsphinxRecognizer, "pocketsphinx", files, DecoderSettings{}, true);
}

Variant neuralEngine(const NeuralModelFiles& files) {
    return variant(&neuralAlone, "Moonshine Tiny (neural)", files, NeuralSettings{}, true);
}

std::vector<Variant> conditionVariants(const PocketsphinxModelFiles& pocketsphinx, const NeuralModelFiles& neural) {
    using S = DecoderSettings;
    // Files and Settings are deduced from the signature of the recognizer function, which is why
    // the lambdas must take that engine's settings. Fields a lambda leaves alone keep their
    // defaults, so a row's label names the differences, not the whole configuration.
    auto variants =
        Sweep(&pocketsphinxRecognizer, pocketsphinx)
            // The settings before -topn 2, -maxhmmpf 2500 and -fwdflat no,
            // which lost many words in noise.
            .add("`-maxhmmpf 5000 -topn 4 -fwdflat yes`, giving way after 0.5 s",
                 [](S& s) {
                     s.maxActiveHmms = 5000;
                     s.topGaussians = 4;
                     s.flatLexiconPass = true;
                     s.secondPassGivesWayAfterSeconds = 0.5;
                 })
            // The settings that cut the CPU on clean speech.
            .add("`-maxhmmpf 2500 -topn 2 -fwdflat no`",
                 [](S& s) {
                     s.maxActiveHmms = 2500;
                     s.topGaussians = 2;
                     s.flatLexiconPass = false;
                 })
            .add("`-maxhmmpf 2500 -topn 4`", [](S& s) { s.maxActiveHmms = 2500; s.topGaussians = 4; })
            .add("`-maxhmmpf 5000 -topn 2`", [](S& s) { s.maxActiveHmms = 5000; s.topGaussians = 2; })
            .add("`-fwdflat yes`", [](S& s) { s.flatLexiconPass = true; })
            .add("`-topn 8`", [](S& s) { s.topGaussians = 8; })
            .add("`-remove_noise no`", [](S& s) { s.removeNoise = false; })
            .add("first pass alone", [](S& s) { s.secondPass = false; })
            .add("open utterance searched at the end", [](S& s) { s.quickFinal = false; })
            .add("without the live mean", [](S& s) { s.liveMean = false; })
            .add("`-bestpath no`", [](S& s) { s.bestPath = false; })
            .variants();
    // Added outside the Sweep, whose rows all share one recognizer function and one type of files
    // and settings. Being pushed after the chain, it stays the last row.
    variants.push_back(neuralEngine(neural));
    return variants;
}

std::vector<Variant> neuralVariants(const NeuralModelFiles& files) {
    using S = NeuralSettings;
    // Besides the defaults, two rows pass true for everyLevel: the faint audio floor and the 2
    // threads. The floor is a linear amplitude, so -50 dBFS is written as 10^(-50/20), about
    // 0.00316; another level has to be converted the same way and its label changed with it.
    return Sweep(&neuralAlone, files)
        .add("partials every 0.2 s", [](S& s) { s.transcriber.partialCadenceSeconds = 0.2; })
        .add("partials every 0.5 s", [](S& s) { s.transcriber.partialCadenceSeconds = 0.5; })
        .add("partial decodes 0.2 of the time", [](S& s) { s.transcriber.partialDecodeShare = 0.2; })
        .add("partial decodes 0.8 of the time", [](S& s) { s.transcriber.partialDecodeShare = 0.8; })
        .add("pause 0.3 s ends an utterance", [](S& s) { s.detector.pauseSeconds = 0.3; })
        .add("pause 1 s ends an utterance", [](S& s) { s.detector.pauseSeconds = 1.0; })
        .add("speech threshold 0.35", [](S& s) { s.detector.speechThreshold = 0.35f; })
        .add("speech threshold 0.65", [](S& s) { s.detector.speechThreshold = 0.65f; })
        .add("detector given all audio", [](S& s) { s.detector.faintAudioFloor = 0; })
        .add("faint audio below -50 dBFS", [](S& s) { s.detector.faintAudioFloor = 0.00316f; }, true)
        .add("2 threads", [](S& s) { s.runtime.threads = 2; }, true)
        .variants();
}

}  // namespace velmora::bench
