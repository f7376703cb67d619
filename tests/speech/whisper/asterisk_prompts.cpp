/*
 * Gathers recorded telephone prompts with their transcripts from installed system packages, and
 * normalises text so that a recognizer's output can be scored against them. asteriskPrompts
 * unpacks a language's transcript list, keeps the lines whose text and sound file both qualify,
 * and picks an even spread by name. scoredText builds on foldedAccents: it folds the whole text
 * first, then swaps small number words for digits. The order matters, because the number lists are
 * in lower case without accents.
 */
#include "tests/speech/whisper/asterisk_prompts.h"

#include <utf8proc.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

namespace velmora::testing {

namespace {

// Ties a language code to the folder that holds its speaker's recordings.
struct Voice {
    std::string_view language;
    std::string_view folder;
};
// A language must be listed here for asteriskPrompts to find anything; for others it returns an
// empty list.
constexpr Voice voices[] = {{"fr", "fr_CA_f_June"}, {"es", "es_MX_f_Allison"}, {"it", "it_IT_m_Carlo"}};

// The whole unpacked file, or an empty string if it cannot be opened, which the caller treats as a
// list without prompts.
std::string gunzipped(const std::string& path) {
    std::string text;
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) return text;
    char block[8192];
    // gzread gives 0 at the end and a negative number on an error. Both end the loop, and what was
    // read until then is kept.
    for (int count; (count = gzread(file, block, sizeof block)) > 0;) text.append(block, static_cast<std::size_t>(count));
    gzclose(file);
    return text;
}

// Counts runs of characters between white space, so a mark standing alone counts as a word.
std::size_t wordCount(const std::string& text) {
    std::istringstream words(text);
    return static_cast<std::size_t>(std::distance(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()));
}

}  // namespace

// The length limit is applied to the file size: with `longestSeconds` at 10, a file may have up to
// 10 * 8000 * 2 + 44 = 160044 bytes.
std::vector<Recording> asteriskPrompts(std::string_view language, std::size_t most, double longestSeconds) {
    const auto voice = std::find_if(std::begin(voices), std::end(voices), [&](const Voice& v) { return v.language == language; });
    if (voice == std::end(voices)) return {};
    const std::string lang(language);
    const auto text = gunzipped("/usr/share/doc/asterisk-core-sounds-" + lang + "/core-sounds-" + lang + ".txt.gz");
    const std::filesystem::path folder = std::filesystem::path("/usr/share/asterisk/sounds") / voice->folder;
    // Sorting by name makes the choice independent of the order of lines in the package's list.
    std::map<std::string, std::string> said;  // by name, in order
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Skips blank lines, comments starting with ';', and a line that opens with the UTF-8 byte
        // order mark.
        if (line.empty() || line[0] == ';' || line.starts_with("\xef\xbb\xbf")) continue;
        // The first colon followed by a space parts name from text, so later ones stay in the
        // transcript.
        const auto colon = line.find(": ");
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        std::string reference = line.substr(colon + 2);
        while (!reference.empty() && (reference.back() == '\r' || reference.back() == ' ')) reference.pop_back();
        // Passing an error code keeps the file checks from throwing. A missing file is simply not
        // a regular one, and a size that cannot be read comes back as the largest possible number,
        // which the length limit rejects.
        std::error_code error;
        if (reference.find_first_of("[(") != std::string::npos || wordCount(reference) < 3 ||
            !std::filesystem::is_regular_file(folder / (name + ".wav"), error)) {
            continue;
        }
        // 16-bit samples at 8 kHz, behind a header of some 44 bytes.
        if (std::filesystem::file_size(folder / (name + ".wav"), error) > longestSeconds * 8000 * 2 + 44) continue;
        // If a name occurs twice, the first entry stays.
        said.emplace(std::move(name), std::move(reference));
    }
    std::vector<Recording> all;
    for (const auto& [name, reference] : said) all.push_back({lang + "-" + name, folder / (name + ".wav"), reference});
    if (all.size() <= most) return all;
    std::vector<Recording> spread;
    // Steps through the list in equal shares: 4 of 10 takes the entries 0, 2, 5 and 7. More
    // entries exist than are wanted at this point, so no index repeats or runs past the end.
    // Asking for one gives the first by name.
    for (std::size_t i = 0; i < most; ++i) spread.push_back(all[i * all.size() / most]);
    return spread;
}

std::string scoredText(std::string_view text, std::string_view language) {
    // A word's place in its list is its value, so the order must stay from zero to ten.
    static const std::map<std::string_view, std::vector<std::string_view>> numbers = {
        {"fr", {"zero", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf", "dix"}},
        {"es", {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve", "diez"}},
        {"it", {"zero", "uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove", "dieci"}},
    };
    // For a language without a list the text is still folded, but its number words stay.
    const auto words = numbers.find(language);
    std::istringstream in(foldedAccents(text));
    std::string scored;
    for (std::string word; in >> word;) {
        // The lookup needs the word without its closing marks, but the result keeps them: "Dos,"
        // is folded to "dos,", matched as "dos" and written as "2,".
        std::string bare = word;
        while (!bare.empty() && std::ispunct(static_cast<unsigned char>(bare.back()))) bare.pop_back();
        if (words != numbers.end()) {
            const auto found = std::find(words->second.begin(), words->second.end(), bare);
            // French "un" is also the article: only the other numbers are folded.
            if (found != words->second.end() && !(language == "fr" && bare == "un")) {
                word = std::to_string(found - words->second.begin()) + word.substr(bare.size());
            }
        }
        // Rejoining with single spaces also evens out the white space of the input.
        scored += (scored.empty() ? "" : " ") + word;
    }
    return scored;
}

std::string foldedAccents(std::string_view text) {
    utf8proc_uint8_t* folded = nullptr;
    // Decomposing splits a letter from its accent so that the accent can be dropped: "Está"
    // becomes "esta". The length is passed along because a string_view need not end in a null
    // byte.
    const auto length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                     static_cast<utf8proc_ssize_t>(text.size()), &folded,
                                     static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT |
                                                                    UTF8PROC_STRIPMARK | UTF8PROC_CASEFOLD));
    // A negative length is an error, such as bytes that are not UTF-8. The text then comes back
    // unchanged, with its accents and capitals.
    if (length < 0) return std::string(text);
    std::string result(reinterpret_cast<char*>(folded), static_cast<std::size_t>(length));
    // utf8proc_map allocates the result with malloc and leaves it to the caller to free, so it is
    // copied into a string first.
    std::free(folded);
    return result;
}

}  // namespace velmora::testing
