#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "speech/text/transcript_words.h"

namespace velmora::testing {

// Flicker in a run's partial results. A partial retracts when it takes back
// a word that an earlier partial showed other than as its last word: the
// last word is still being heard, the ones before it look settled. Words
// compare as a reader tells them apart (`transcriptWords`). A revision of
// ended speech may change anything and never retracts.
class RetractionCount {
public:
    // Takes the next partial; true when it retracts.
    bool add(std::string_view text, bool isRevision = false);

    std::size_t partials() const { return partials_; }
    std::size_t retractions() const { return retractions_; }
    double per100Partials() const { return partials_ == 0 ? 0.0 : 100.0 * double(retractions_) / double(partials_); }

    RetractionCount& operator+=(const RetractionCount& other);

private:
    std::vector<TranscriptWord> settled_;  // the words shown other than as the last
    std::size_t partials_ = 0;
    std::size_t retractions_ = 0;
};

}  // namespace velmora::testing
