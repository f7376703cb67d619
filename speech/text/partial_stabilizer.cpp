#include "speech/text/partial_stabilizer.h"

#include <algorithm>

namespace velmora {

std::optional<std::string> PartialStabilizerSettings::validate() const { return settingsFault(*this); }

PartialStabilizer::PartialStabilizer(PartialStabilizerSettings settings) : settings_(settings) {}

const std::string& PartialStabilizer::show(std::string_view transcript, bool isRevision, double seconds) {
    auto words = transcriptWords(transcript);
    if (isRevision) {
        // The speech has ended: all its words are settled, so the next word
        // heard shows at once.
        earlier_.clear();
        shown_ = transcript;
        settled_ = words;
    } else {
        const auto start = agreementStart(seconds);
        const std::size_t kept = wordsInCommonFromTheStart(words, settled_);
        const std::size_t agreed = agreedWords(words, start);
        if (kept == settled_.size()) {
            showFirst(transcript, words, std::min(words.size(), std::max(kept, agreed) + 1), false);
        } else if (changeAgreed(words, kept, start)) {
            showFirst(transcript, words, std::min(words.size(), agreed + 1), true);
        }
        // Later decodes need none before the start.
        earlier_.erase(earlier_.begin(), start == earlier_.end() ? earlier_.begin() : start);
    }
    earlier_.push_back({seconds, std::move(words)});
    return shown_;
}

std::vector<PartialStabilizer::Decode>::const_iterator PartialStabilizer::agreementStart(double seconds) const {
    for (auto decode = earlier_.end(); decode != earlier_.begin();) {
        --decode;
        if (decode->seconds <= seconds - settings_.agreementSeconds) return decode;
    }
    return earlier_.end();
}

std::size_t PartialStabilizer::agreedWords(const std::vector<TranscriptWord>& words,
                                           std::vector<Decode>::const_iterator start) const {
    if (start == earlier_.end()) return 0;
    std::size_t agreed = words.size();
    for (auto decode = start; decode != earlier_.end(); ++decode) {
        agreed = std::min(agreed, wordsInCommonFromTheStart(words, decode->words));
    }
    return agreed;
}

bool PartialStabilizer::changeAgreed(const std::vector<TranscriptWord>& words, std::size_t at,
                                     std::vector<Decode>::const_iterator start) const {
    if (start == earlier_.end()) return false;
    for (auto decode = start; decode != earlier_.end(); ++decode) {
        if (wordsInCommonFromTheStart(decode->words, settled_) != at) return false;
        if (at < words.size() && wordsInCommonFromTheStart(decode->words, words) <= at) return false;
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
