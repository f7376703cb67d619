#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "speech/engine_kit/setting_fields.h"
#include "speech/text/transcript_words.h"

namespace velmora {

// Set by each engine, for the cadence of its decodes.
struct PartialStabilizerSettings {
    // How long successive decodes must agree on a word (as `transcriptWords`
    // compares them) before it is shown other than as the last word: at
    // least two decodes, the first this long before the newest.
    double agreementSeconds = 0.3;

    static constexpr auto fields() {
        using namespace setting_fields;
        return std::tuple{field("agreementSeconds", &PartialStabilizerSettings::agreementSeconds, atLeast(0))};
    }
    // Names the field out of its range, or none.
    std::optional<std::string> validate() const;
};

// Holds back the words of a partial result that the decoder has not yet
// settled on, so that words already shown are not taken back a moment later.
//
// A reader takes every word shown but the last as settled. A word joins
// them once the decodes have agreed on it, and on all before it, for
// `agreementSeconds`; the newest decode's next word is shown at once as the
// last, so the transcript keeps pace with the speech. A decode that
// contradicts a settled word is shown only once the decodes have agreed on
// the change as long; until then what was shown stays. A revision of ended
// speech is shown as it comes, all its words settled (the final result does
// not pass through here at all).
//
// Used on one thread: the recognition task's.
class PartialStabilizer {
public:
    explicit PartialStabilizer(PartialStabilizerSettings settings = {});

    // The text to show for the decoder's newest transcript, decoded at
    // `seconds` on a steady clock.
    const std::string& show(std::string_view transcript, bool isRevision, double seconds);

private:
    struct Decode {
        double seconds;
        std::vector<TranscriptWord> words;
    };

    // The earlier decodes the newest must agree with: back to the last one
    // at least `agreementSeconds` older; none while no decode is that old.
    std::vector<Decode>::const_iterator agreementStart(double seconds) const;
    // How many words of `words` the decodes since `start` agree on.
    std::size_t agreedWords(const std::vector<TranscriptWord>& words, std::vector<Decode>::const_iterator start) const;
    // Whether the decodes since `start` also break with the settled words at
    // `at`, as `words` does, and agree on what comes there instead.
    bool changeAgreed(const std::vector<TranscriptWord>& words, std::size_t at,
                      std::vector<Decode>::const_iterator start) const;
    void showFirst(std::string_view transcript, std::vector<TranscriptWord> words, std::size_t count, bool replaced);

    PartialStabilizerSettings settings_;
    std::vector<Decode> earlier_;          // oldest first, back to the last one the agreement needs
    std::vector<TranscriptWord> settled_;  // the words shown before the last one
    std::string shown_;
};

}  // namespace velmora
