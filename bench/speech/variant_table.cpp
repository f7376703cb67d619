#include "bench/speech/decoder_table.h"

#include <cstdio>

#include "bench/speech/bench_dictation.h"
#include "platform/speech/pocketsphinx_speech_recognizer.h"
#include "tests/speech/support/microphone_audio.h"
#include "tests/speech/support/word_error_rate.h"

namespace velmora::bench {
namespace {

// Long enough for the engine to hear the pause and end the utterance.
constexpr double pauseSeconds = 1.0;

struct Column {
    const char* title;
    bool prompts;
    double level;
    double pause;
    bool everyVariant;
};

const Column columns[] = {
    {"recordings ×1", false, 1, pauseSeconds, true},
    {"×0.1", false, 0.1, pauseSeconds, false},
    {"×4", false, 4, pauseSeconds, false},
    {"prompts ×1", true, 1, pauseSeconds, false},
    {"×4", true, 4, pauseSeconds, false},
    {"recordings ×1, no pause", false, 1, 0, true},
};

struct Recorded {
    std::string reference;
    testing::MicrophoneAudio audio;
};

std::vector<Recorded> load(const std::vector<testing::Recording>& recordings) {
    std::vector<Recorded> loaded;
    for (const auto& recording : recordings) loaded.push_back({recording.reference, testing::asMicrophoneAudio(recording)});
    return loaded;
}

}  // namespace

std::vector<Variant> decoderVariants() {
    const DecoderSettings defaults;
    std::vector<Variant> variants{{"**these settings**", defaults, true}};
    const auto add = [&](std::string name, auto change, bool everyLevel = false) {
        DecoderSettings settings = defaults;
        change(settings);
        variants.push_back({std::move(name), settings, everyLevel});
    };
    add("first pass alone", [](DecoderSettings& s) { s.secondPass = false; }, true);
    add("open utterance searched at the end", [](DecoderSettings& s) { s.quickFinal = false; });
    add("without the live mean", [](DecoderSettings& s) { s.liveMean = false; });
    add("`-remove_noise no`", [](DecoderSettings& s) { s.removeNoise = false; });
    add("`-maxhmmpf 5000`", [](DecoderSettings& s) { s.maxActiveHmms = 5000; }, true);
    add("`-topn 4`", [](DecoderSettings& s) { s.topGaussians = 4; }, true);
    add("`-maxhmmpf 5000 -topn 4`", [](DecoderSettings& s) { s.maxActiveHmms = 5000; s.topGaussians = 4; }, true);
    add(defaults.flatLexiconPass ? "`-fwdflat no`" : "`-fwdflat yes`",
        [](DecoderSettings& s) { s.flatLexiconPass = !s.flatLexiconPass; });
    add("`-bestpath no`", [](DecoderSettings& s) { s.bestPath = false; });
    return variants;
}

void printDecoderTable(const ModelFiles& files, const std::vector<Variant>& variants, double loadCpuSeconds) {
    const auto recordings = load(testing::transcribedRecordings());
    const auto prompts = load(testing::alsaPrompts());

    std::printf("| variant |");
    for (const auto& column : columns) std::printf(" %s |", column.title);
    std::printf(" CPU s per audio s, ×1 |\n|---|");
    for (std::size_t i = 0; i <= std::size(columns); ++i) std::printf("---|");
    std::printf("\n");

    for (const auto& variant : variants) {
        PocketsphinxSpeechRecognizer recognizer(files, variant.settings);
        std::printf("| %s |", variant.name.c_str());
        double cpuSeconds = 0;
        double audioSeconds = 0;
        for (const auto& column : columns) {
            if (!variant.everyLevel && !column.everyVariant) {
                std::printf(" |");
                continue;
            }
            testing::WordErrors errors;
            for (const auto& recorded : column.prompts ? prompts : recordings) {
                const auto outcome = dictate(recognizer, recorded.audio, {0, column.level, column.pause}, loadCpuSeconds);
                errors += testing::wordErrors(recorded.reference, outcome.finished ? outcome.transcript : "(error)");
                // CPU on the first column only, which every variant runs.
                if (&column == &columns[0]) {
                    cpuSeconds += outcome.decodeCpuSeconds;
                    audioSeconds += recorded.audio.seconds() + column.pause;
                }
            }
            std::printf(" %.3f |", errors.rate());
            std::fflush(stdout);
        }
        std::printf(" %.3f |\n", cpuSeconds / audioSeconds);
    }
}

}  // namespace velmora::bench
