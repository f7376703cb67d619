// Any engine hypotheses: the transcript is valid UTF-8 words separated by
// single spaces, with no filler token left, and capitalising changes letters
// only, never the words themselves.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "speech/pocketsphinx/transcript.h"
#include "text/unicode_text.h"

namespace {

// The transcript's words are what its single spaces separate.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

bool isFiller(const std::string& word) {
    const auto enclosed = [&](char open, char close) {
        return word.size() >= 2 && word.front() == open && word.back() == close;
    };
    return enclosed('<', '>') || enclosed('[', ']') || (word.size() >= 2 && word.starts_with("+") && word.ends_with("+"));
}

void checkFormatted(const velmora::Transcript& transcript) {
    const std::string plain = transcript.formatted(false);
    const std::string capitalised = transcript.formatted(true);
    for (const std::string& text : {plain, capitalised}) {
        if (velmora::validUtf8(text) != text) std::abort();
        if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) std::abort();
        if (text.find("  ") != std::string::npos) std::abort();
    }
    const auto words = wordsOf(plain);
    if (wordsOf(capitalised).size() != words.size()) std::abort();
    for (const auto& word : words) {
        if (isFiller(word)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Hypotheses are separated by a 0x01 or 0x02 byte; each one before the
    // last finishes an utterance (0x01) or revises the last finished one
    // (0x02), the last one is in progress.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    velmora::Transcript transcript;
    std::size_t start = 0;
    for (std::size_t end; (end = input.find_first_of("\x01\x02", start)) != std::string_view::npos; start = end + 1) {
        const auto hypothesis = input.substr(start, end - start);
        if (input[end] == '\x02') {
            transcript.reviseLastFinished(hypothesis);
        } else {
            transcript.setCurrent(hypothesis);
            checkFormatted(transcript);
            transcript.finishCurrent(hypothesis);
        }
        checkFormatted(transcript);
    }
    transcript.setCurrent(input.substr(start));
    checkFormatted(transcript);
    return 0;
}
