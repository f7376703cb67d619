#include "platform/partial_stabilizer.h"

#include <algorithm>

namespace velmora {

PartialStabilizer::PartialStabilizer(PartialStabilizerSettings settings) : settings_(settings) {}

const std::string& PartialStabilizer::show(std::string_view transcript, bool isRevision) {
    auto words = transcriptWords(transcript);
    if (isRevision) {
        earlier_.clear();
        showFirst(transcript, words, words.size(), true);
    } else {
        const std::size_t kept = wordsInCommonFromTheStart(words, settled_);
        const std::size_t agreed = agreedWords(words);
        if (kept == settled_.size()) {
            showFirst(transcript, words, std::min(words.size(), std::max(kept, agreed) + 1), false);
        } else if (changeAgreed(words, kept)) {
            showFirst(transcript, words, std::min(words.size(), agreed + 1), true);
        }
    }
    earlier_.push_back(std::move(words));
    while (!earlier_.empty() && earlier_.size() >= std::max<std::size_t>(settings_.agreeingDecodes, 1)) {
        earlier_.pop_front();
    }
    return shown_;
}

std::size_t PartialStabilizer::agreedWords(const std::vector<TranscriptWord>& words) const {
    if (earlier_.size() + 1 < settings_.agreeingDecodes) return 0;
    std::size_t agreed = words.size();
    for (const auto& earlier : earlier_) agreed = std::min(agreed, wordsInCommonFromTheStart(words, earlier));
    return agreed;
}

bool PartialStabilizer::changeAgreed(const std::vector<TranscriptWord>& words, std::size_t at) const {
    if (earlier_.size() + 1 < settings_.agreeingDecodes) return false;
    for (const auto& earlier : earlier_) {
        if (wordsInCommonFromTheStart(earlier, settled_) != at) return false;
        if (at < words.size() && wordsInCommonFromTheStart(earlier, words) <= at) return false;
    }
    return true;
}

// Shows the first `count` words of `transcript`, as written (all of it when
// that is every word, so its closing punctuation shows too). The words
// before the last shown are settled from now on: in place of those settled
// before when they are `replaced`, else with them.
void PartialStabilizer::showFirst(std::string_view transcript, std::vector<TranscriptWord> words, std::size_t count,
                                  bool replaced) {
    shown_ = count == words.size() ? std::string(transcript)
             : count == 0          ? std::string()
                                   : std::string(transcript.substr(0, words[count - 1].end));
    words.resize(count == 0 ? 0 : count - 1);
    if (replaced || words.size() > settled_.size()) settled_ = std::move(words);
}

}  // namespace velmora
