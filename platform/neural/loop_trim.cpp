/*
 * Cuts repetition out of a transcript. The text is split at spaces into tokens, which are kept one
 * by one unless they would begin a third straight run of the same phrase. What is left is capped
 * by the length of the audio and joined with single spaces.
 */
#include "platform/neural/loop_trim.h"

#include <cmath>
#include <vector>

#include "platform/transcript_words.h"

namespace velmora {

namespace {

struct Token {
    // Points into the text passed to withoutLoops(), which must outlive the tokens.
    std::string_view written;
    std::string compared;  // its words, as readers tell them apart
};

std::vector<Token> tokens(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        const auto end = std::min(text.find(' ', start), text.size());
        Token token{text.substr(start, end - start), {}};
        for (const auto& word : transcriptWords(token.written)) token.compared += word.compared + ' ';
        tokens.push_back(std::move(token));
        at = end;
    }
    return tokens;
}

bool samePhrase(const std::vector<Token>& a, std::size_t aStart, const std::vector<Token>& b, std::size_t bStart,
                std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (a[aStart + i].compared != b[bStart + i].compared) return false;
    }
    return true;
}

}  // namespace

std::string withoutLoops(std::string_view text, double audioSeconds, double mostWordsPerSecond,
                         std::size_t longestPhraseWords) {
    const auto given = tokens(text);
    std::vector<Token> kept;
    for (std::size_t next = 0; next < given.size();) {
        // A phrase that would come a third time in a row is skipped.
        std::size_t repeated = 0;
        for (std::size_t length = 1; length <= longestPhraseWords && !repeated; ++length) {
            // Both needs grow with the length, so once one phrase does not fit, no longer one can.
            if (kept.size() < 2 * length || next + length > given.size()) break;
            const auto last = kept.size() - length;
            // With "go on go on" kept and "go on" next, length 1 fails ("on" against "go"), length
            // 2 matches, and two tokens are skipped.
            if (samePhrase(kept, last, kept, last - length, length) && samePhrase(given, next, kept, last, length)) {
                repeated = length;
            }
        }
        if (repeated) {
            next += repeated;
        } else {
            kept.push_back(given[next++]);
        }
    }
    // Rounded up: 1.2 s at 4 words per second allows 5 tokens, and the excess is cut from the end.
    const double most = std::ceil(audioSeconds * mostWordsPerSecond);
    if (double(kept.size()) > most) kept.resize(static_cast<std::size_t>(most));

    std::string trimmed;
    for (const auto& token : kept) {
        if (!trimmed.empty()) trimmed += ' ';
        trimmed += token.written;
    }
    return trimmed;
}

}  // namespace velmora
