/*
 * Compares each partial's words with the settled ones, then settles all but its last word.
 */
#include "tests/speech/support/retraction_count.h"

namespace velmora::testing {

bool RetractionCount::add(std::string_view text, bool isRevision) {
    auto words = transcriptWords(text);
    ++partials_;
    const bool retracts = !isRevision && wordsInCommonFromTheStart(words, settled_) < settled_.size();
    retractions_ += retracts;
    // After "go forward ten", "go forward" is settled: "go forward" still agrees, while "go four"
    // retracts.
    if (!words.empty()) words.pop_back();
    // Words settled before stay settled unless this partial replaced them.
    if (isRevision || retracts || words.size() > settled_.size()) settled_ = std::move(words);
    return retracts;
}

RetractionCount& RetractionCount::operator+=(const RetractionCount& other) {
    partials_ += other.partials_;
    retractions_ += other.retractions_;
    return *this;
}

}  // namespace velmora::testing
