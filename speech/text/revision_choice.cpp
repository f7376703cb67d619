#include "speech/text/revision_choice.h"

#include <algorithm>
#include <span>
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

// `revised` with every phrase it skipped put back, as `before` wrote it.
std::string withSkippedPhrases(const std::vector<Token>& before, std::string_view revised) {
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

// Whether each of `after` is a word the model was unsure of in `heard`.
std::vector<bool> doubtsOf(const std::vector<Token>& after, std::span<const HeardWord> heard) {
    std::vector<Token> words;
    std::vector<bool> doubtful;
    for (const auto& word : heard) {
        for (auto& token : tokens(word.written)) {
            words.push_back(std::move(token));
            doubtful.push_back(word.doubtful);
        }
    }
    const auto matched = matches(after, words);
    std::vector<bool> doubts(after.size(), false);
    for (std::size_t i = 0; i < after.size(); ++i) {
        doubts[i] = matched[i] && doubtful[static_cast<std::size_t>(matched[i] - words.data())];
    }
    return doubts;
}

// `text` without the words the model doubted at its end, after the last
// word it shares with `before`, where `before` has none: in a loud room,
// words past the end of what the reader saw are most often a talker's
// nearby, who goes on after the speaker stops. A doubted word before a word
// the model was sure of stands, and so do doubted words at the start: a
// partial can miss the speaker's first word as it begins.
std::string withoutDoubtedEnd(const std::vector<Token>& before, std::string_view text,
                              std::span<const HeardWord> heard) {
    if (std::none_of(heard.begin(), heard.end(), [](const HeardWord& word) { return word.doubtful; })) {
        return std::string(text);
    }
    const auto after = tokens(text);
    const auto matched = matches(after, before);
    const auto last = std::find_if(matched.rbegin(), matched.rend(), [](const Token* word) { return word; });
    const bool shares = last != matched.rend();
    // Whether `before` has words after the last shared one.
    if (shares ? *last != &before.back() : !before.empty()) return std::string(text);
    const auto doubts = doubtsOf(after, heard);
    const auto sharedTo = shares ? static_cast<std::size_t>(matched.rend() - last) : 0;
    auto to = after.size();
    while (to > sharedTo && doubts[to - 1]) --to;
    if (to == after.size()) return std::string(text);
    std::vector<std::string_view> written;
    for (std::size_t i = 0; i < to; ++i) written.push_back(after[i].written);
    // Where the text ended a sentence, so does what is kept.
    const auto kept = asWritten(spaced(written));
    return endsSentence(after.back().written) ? withSentenceEnd(kept) : kept;
}

}  // namespace

std::string revisionThatStands(std::string_view replaced, std::string_view revised,
                               std::span<const HeardWord> heard) {
    const auto before = tokens(replaced);
    const std::string whole = withoutDoubtedEnd(before, withSkippedPhrases(before, revised), heard);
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
