#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/transcript_words.h"

namespace velmora {

struct PartialStabilizerSettings {
    // How many successive decodes must agree on a word (as `transcriptWords`
    // compares them) before it is shown as other than the last word.
    std::size_t agreeingDecodes = 2;
};

// Holds back the words of a partial result that the decoder has not yet
// settled on, so that words already shown are not taken back a moment later.
//
// A reader takes every word shown but the last as settled. A word joins
// them once `agreeingDecodes` successive decodes agree on it and on all
// before it; the newest decode's next word is shown at once as the last, so
// the transcript keeps pace with the speech. A decode that contradicts a
// settled word is shown only once the decodes agree on the change; until
// then what was shown stays. A revision of ended speech is shown as it
// comes (the final result does not pass through here at all).
//
// Used on one thread: the recognition task's.
class PartialStabilizer {
public:
    explicit PartialStabilizer(PartialStabilizerSettings settings = {});

    // The text to show for the decoder's newest transcript.
    const std::string& show(std::string_view transcript, bool isRevision);

private:
    // How many words of `words` the last decodes agree on, this one included.
    std::size_t agreedWords(const std::vector<TranscriptWord>& words) const;
    // Whether the last decodes also break with the settled words at `at`, as
    // `words` does, and agree on what comes there instead.
    bool changeAgreed(const std::vector<TranscriptWord>& words, std::size_t at) const;
    void showFirst(std::string_view transcript, std::vector<TranscriptWord> words, std::size_t count, bool replaced);

    PartialStabilizerSettings settings_;
    std::deque<std::vector<TranscriptWord>> earlier_;  // the last decodes' words, newest last
    std::vector<TranscriptWord> settled_;  // the words shown before the last one
    std::string shown_;
};

}  // namespace velmora
