#include "speech/text/loop_trim.h"

#include <cmath>
#include <vector>

#include "speech/text/transcript_words.h"
#include "speech/text/written_text.h"

namespace velmora {

namespace {

// Longer than any word, number or name a person dictates: a token the model
// kept writing into (say "10.8888…", one digit to the end of the decode).
constexpr std::size_t longestWordBytes = 48;

struct Token {
    std::string_view written;
    std::string compared;  // its words, as readers tell them apart
};

std::vector<Token> tokens(std::string_view text) {
    std::vector<Token> tokens;
    for (const auto written : writtenWords(text)) {
        if (written.size() > longestWordBytes) continue;
        Token token{written, {}};
        for (const auto& word : transcriptWords(written)) token.compared += word.compared + ' ';
        tokens.push_back(std::move(token));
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
            if (kept.size() < 2 * length || next + length > given.size()) break;
            const auto last = kept.size() - length;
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
    const double most = std::ceil(audioSeconds * mostWordsPerSecond);
    if (double(kept.size()) > most) kept.resize(static_cast<std::size_t>(most));

    std::vector<std::string_view> trimmed;
    for (const auto& token : kept) trimmed.push_back(token.written);
    return spaced(trimmed);
}

}  // namespace velmora
