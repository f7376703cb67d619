#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "speech/engine_kit/setting_fields.h"
#include "speech/text/partial_stabilizer.h"

namespace velmora {

// How the engine decodes, as data: the decoder reads these, and
// bench/speech/run sweeps variants of them. The defaults are the tool's.
struct DecoderSettings {
    // How partial results settle: about five of the engine's 64 ms decodes.
    PartialStabilizerSettings partials{.agreementSeconds = 0.3};
    // Most HMMs the search keeps active in one frame (-maxhmmpf). Scoring
    // the states of the active HMMs is most of the engine's work. With
    // topGaussians, chosen by the worst recording condition (babble 5 dB
    // below the speech), not by clean speech, where 2500 and 2 cost less
    // for the same words (see docs/design.md, Decoder settings).
    int maxActiveHmms = 5000;
    // How many of each codebook's Gaussians score a frame (-topn).
    int topGaussians = 4;
    // Only frames the engine's voice activity detection calls speech are
    // searched (-remove_silence).
    bool removeSilence = true;
    // Steady background noise is subtracted from the spectrum (-remove_noise).
    bool removeNoise = true;
    // A second search over a flat lexicon when an utterance ends (-fwdflat).
    // Off: with the second pass it costs more and finds no better words (see
    // docs/design.md, Decoder settings).
    bool flatLexiconPass = false;
    // An utterance's final words are the best path through its word lattice
    // (-bestpath).
    bool bestPath = true;
    // The cepstral mean is learnt from the first frame on (LiveCepstralMean)
    // instead of starting from the model's built-in one.
    bool liveMean = true;
    // Audio kept before an utterance's speech is heard, which holds where
    // the speech began: its onset is looked for in it, and the second pass
    // decodes from it.
    double leadInSeconds = 0.5;
    // An utterance with no pause in it is ended after this much speech, so
    // the memory its search holds, the work of its end and the audio kept
    // for its second pass stay bounded.
    double longestUtteranceSeconds = 15;
    // When the audio ends inside an utterance, its streaming words are final
    // at once, without the end-of-utterance searches (flatLexiconPass,
    // bestPath) that would keep the final waiting.
    bool quickFinal = true;
    // Each utterance that ends at a pause is decoded again as a whole
    // (WholeUtterancePass), and those words replace the streaming ones.
    bool secondPass = true;
    // A second pass gives way, leaving its utterance the streaming words,
    // once this much new audio has come in while it runs (so the first pass
    // and its partial results never fall further behind) or as soon as the
    // audio ends (so a stop is answered at once). A microphone delivers
    // audio through the pause too: the pass of an utterance of about 8 s
    // needs this much on this project's machine.
    double secondPassGivesWayAfterSeconds = 3;

    // Each field once (see setting_fields.h); switches take any value.
    static constexpr auto fields() {
        using namespace setting_fields;
        using S = DecoderSettings;
        return std::tuple{
            PartOf{&S::partials},
            field("maxActiveHmms", &S::maxActiveHmms, atLeast(1)),
            field("topGaussians", &S::topGaussians, atLeast(1)),
            field("removeSilence", &S::removeSilence),
            field("removeNoise", &S::removeNoise),
            field("flatLexiconPass", &S::flatLexiconPass),
            field("bestPath", &S::bestPath),
            field("liveMean", &S::liveMean),
            field("leadInSeconds", &S::leadInSeconds, atLeast(0)),
            field("longestUtteranceSeconds", &S::longestUtteranceSeconds, LongerThan{&S::leadInSeconds}),
            field("quickFinal", &S::quickFinal),
            field("secondPass", &S::secondPass),
            field("secondPassGivesWayAfterSeconds", &S::secondPassGivesWayAfterSeconds, above(0)),
        };
    }
    // Names the first field out of its range, or none.
    std::optional<std::string> validate() const;
};

}  // namespace velmora
