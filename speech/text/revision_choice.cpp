#include "speech/text/revision_choice.h"

#include <algorithm>
#include <vector>

#include "speech/text/transcript_words.h"
#include "speech/text/written_text.h"

namespace velmora {

namespace {

struct Token {
    std::string_view written;
    std::string compared;  // its words as a reader tells them apart
};

std::vector<Token> tokens(std::string_view text) {
    std::vector<Token> result;
    for (const auto written : writtenWords(text)) {
        Token token{written, {}};
        for (const auto& word : transcriptWords(written)) token.compared += word.compared + ' ';
        if (!token.compared.empty()) result.push_back(std::move(token));
    }
    return result;
}

std::size_t marks(const std::vector<Token>& tokens) {
    return static_cast<std::size_t>(std::count_if(tokens.begin(), tokens.end(), [](const Token& token) {
        const char last = token.written.back();
        return last == ',' || last == '.' || last == ';' || last == ':' || last == '!' || last == '?' ||
               token.written.ends_with("\u2026");
    }));
}

// For each token of `revised`, the token of `replaced` it matches in a
// longest common sequence of the two, or none.
std::vector<const Token*> matches(const std::vector<Token>& revised, const std::vector<Token>& replaced) {
    const auto rows = revised.size(), columns = replaced.size();
    std::vector<std::size_t> common((rows + 1) * (columns + 1), 0);
    const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return common[i * (columns + 1) + j]; };
    for (std::size_t i = rows; i-- > 0;) {
        for (std::size_t j = columns; j-- > 0;) {
            at(i, j) = revised[i].compared == replaced[j].compared ? at(i + 1, j + 1) + 1
                                                                   : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    std::vector<const Token*> matched(rows, nullptr);
    for (std::size_t i = 0, j = 0; i < rows && j < columns;) {
        if (revised[i].compared == replaced[j].compared) {
            matched[i++] = &replaced[j++];
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    return matched;
}

// Words `replaced` has between two words the revision shares with it, where
// the revision has none: this many or more are a phrase the model passed
// over, not a word it heard better.
constexpr std::ptrdiff_t fewestSkippedWords = 4;

// `revised` with every phrase it skipped put back, as `replaced` wrote it.
std::string withSkippedPhrases(std::string_view replaced, std::string_view revised) {
    const auto before = tokens(replaced);
    const auto after = tokens(revised);
    const auto matched = matches(after, before);
    std::vector<std::string_view> written;
    bool skipped = false;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i > 0 && matched[i - 1] && matched[i] && matched[i] - matched[i - 1] - 1 >= fewestSkippedWords) {
            for (const Token* word = matched[i - 1] + 1; word != matched[i]; ++word) written.push_back(word->written);
            skipped = true;
        }
        written.push_back(after[i].written);
    }
    return skipped ? asWritten(spaced(written)) : std::string(revised);
}

}  // namespace

std::string revisionThatStands(std::string_view replaced, std::string_view revised) {
    const std::string whole = withSkippedPhrases(replaced, revised);
    const auto before = tokens(replaced);
    const auto after = tokens(whole);
    if (marks(after) * 2 >= marks(before)) return whole;

    // A capital that began a sentence in `replaced` stays only where a
    // sentence still ends before it.
    const auto matched = matches(after, before);
    std::vector<std::string_view> written;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const Token* same = matched[i];
        const bool beganASentence = same && (same == before.data() || endsSentence((same - 1)->written));
        const bool beginsASentence = written.empty() || endsSentence(written.back());
        written.push_back(same && (beginsASentence || !beganASentence) ? same->written : after[i].written);
    }
    return asWritten(spaced(written));
}

}  // namespace velmora
