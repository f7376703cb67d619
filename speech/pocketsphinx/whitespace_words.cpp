/*
 * Splits text in one pass into views of its words, copying no characters, so the caller's text
 * must outlive the result.
 */
#include "speech/pocketsphinx/whitespace_words.h"

#include <cctype>

namespace velmora {

std::vector<std::string_view> whitespaceWords(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t position = 0;
    while (position < text.size()) {
        while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position]))) ++position;
        const auto start = position;
        while (position < text.size() && !std::isspace(static_cast<unsigned char>(text[position]))) ++position;
        // After trailing white space start is the end of the text, which would otherwise add an
        // empty word.
        if (position > start) result.push_back(text.substr(start, position - start));
    }
    return result;
}

}  // namespace velmora
