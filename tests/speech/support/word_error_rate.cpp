#include "tests/speech/support/word_error_rate.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::testing {

namespace {

// Titles and small numbers as an engine that writes text writes them (it
// may write "10 of clubs" or "ten of clubs"), and as the references spell
// them out.
const std::map<std::string, std::string, std::less<>> spelledOut = {
    {"mr", "mister"}, {"mrs", "missus"}, {"dr", "doctor"}, {"0", "zero"},   {"1", "one"},
    {"2", "two"},     {"3", "three"},    {"4", "four"},    {"5", "five"},   {"6", "six"},
    {"7", "seven"},   {"8", "eight"},    {"9", "nine"},    {"10", "ten"},   {"11", "eleven"},
    {"12", "twelve"}};

// Lower case, hyphens as spaces, and no punctuation but the apostrophe, so
// that a punctuating engine and a plain reference compare word for word.
std::vector<std::string> lowerCaseWords(std::string_view text) {
    // No-break spaces (French writes them before tall marks) as spaces.
    std::string spaced(text);
    for (const std::string_view noBreak : {"\u00A0", "\u202F"}) {
        for (auto at = spaced.find(noBreak); at != std::string::npos; at = spaced.find(noBreak, at)) {
            spaced.replace(at, noBreak.size(), " ");
        }
    }
    std::string lower;
    for (const unsigned char c : spaced) {
        if (c == '-') {
            lower += ' ';
        } else if (!std::ispunct(c) || c == '\'') {
            lower += static_cast<char>(std::tolower(c));
        }
    }
    std::istringstream in(lower);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        const auto spelled = spelledOut.find(word);
        words.push_back(spelled == spelledOut.end() ? word : spelled->second);
    }
    return words;
}

}  // namespace

WordErrors& WordErrors::operator+=(const WordErrors& other) {
    errors += other.errors;
    referenceWords += other.referenceWords;
    return *this;
}

WordErrors wordErrors(std::string_view reference, std::string_view hypothesis) {
    const auto said = lowerCaseWords(reference);
    const auto heard = lowerCaseWords(hypothesis);
    // One row of the Levenshtein table at a time.
    std::vector<std::size_t> previous(heard.size() + 1);
    std::vector<std::size_t> current(heard.size() + 1);
    for (std::size_t j = 0; j <= heard.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= said.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= heard.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (said[i - 1] == heard[j - 1] ? 0 : 1);
            current[j] = std::min({substitution, previous[j] + 1, current[j - 1] + 1});
        }
        std::swap(previous, current);
    }
    return {previous[heard.size()], said.size()};
}

std::size_t wordsInCommon(std::string_view text, std::string_view reference) {
    const auto referenceWords = lowerCaseWords(reference);
    const std::set<std::string> known(referenceWords.begin(), referenceWords.end());
    auto words = lowerCaseWords(text);
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return static_cast<std::size_t>(std::count_if(words.begin(), words.end(), [&](const auto& w) { return known.count(w) > 0; }));
}

bool hasPunctuation(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::ispunct(c) && c != '\'' && c != '-'; });
}

}  // namespace velmora::testing
