/*
 * Parses a version 0.3 text model definition into its base phone names and counts, and refuses one
 * whose parts contradict each other. The header's six counts fix how many phone lines follow and
 * how many words each holds. Base phones come first, because triphones look their names up in the
 * map those lines fill. The senones collected on the way are used at the end to check that every
 * senone belongs to some base phone; the result itself keeps only names and counts.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <set>
#include <tuple>

#include "speech/pocketsphinx/model_definition_formats.h"
#include "speech/pocketsphinx/whitespace_words.h"

namespace velmora {

namespace {

using Result = Checked<ModelDefinition>;

// The engine reads lines into a 1024-byte buffer; a longer line would be
// split in two.
constexpr std::size_t longestLine = 1022;
constexpr std::int32_t mostBasePhones = 32767;

// Walks the text once and hands out views into it, so the text must outlive them. An empty line is
// not skipped; it reaches the caller and fails there for lack of words.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}

    // The next line that is not a comment, or none at the end. Sets `tooLong`
    // when a line does not fit the engine's buffer.
    std::optional<std::string_view> next() {
        while (position_ < text_.size()) {
            const auto end = text_.find('\n', position_);
            const auto stop = end == std::string_view::npos ? text_.size() : end;
            auto line = text_.substr(position_, stop - position_);
            position_ = end == std::string_view::npos ? text_.size() : end + 1;
            // Measured before the cut at a NUL and before comments are dropped, so an overlong
            // comment line counts too.
            if (line.size() > longestLine) tooLong = true;
            line = line.substr(0, line.find('\0'));
            if (!line.starts_with('#')) return line;
        }
        return std::nullopt;
    }

    // Stays set once raised. next() still returns the line, so the caller has to test this itself.
    bool tooLong = false;

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// The whole word must be a number: "12a" and "+5" give none. A negative number does parse, so
// callers check the range.
std::optional<std::int32_t> number(std::string_view word) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// Phone names are matched without regard to case, as the engine does.
std::string folded(std::string_view name) {
    // "AA" and "aa" therefore name the same phone in lookups, while the definition keeps the
    // spelling of the file.
    std::string result(name);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

struct Header {
    // -1 means not read yet, which keeps it apart from a count of zero that the file declares.
    std::int32_t basePhones = -1, triphones = -1, stateMap = -1, baseSenones = -1, senones = -1, matrices = -1;
};

std::string headerFault(Lines& lines, Header& h) {
    const auto version = lines.next();
    if (!version) return "is empty";
    if (!version->starts_with("0.3")) return "is neither a binary nor a version 0.3 model definition";
    static const std::map<std::string_view, std::int32_t Header::*> tags = {
        {"n_base", &Header::basePhones},        {"n_tri", &Header::triphones},
        {"n_state_map", &Header::stateMap},     {"n_tied_ci_state", &Header::baseSenones},
        {"n_tied_state", &Header::senones},     {"n_tied_tmat", &Header::matrices}};
    // The tags may come in any order, and a repeated one overwrites the earlier value. Reading
    // stops at the line that fills the last gap, so the next line is the first phone's.
    while (h.basePhones < 0 || h.triphones < 0 || h.stateMap < 0 || h.baseSenones < 0 || h.senones < 0 ||
           h.matrices < 0) {
        const auto line = lines.next();
        if (!line) return "ends inside its header";
        const auto parts = whitespaceWords(*line);
        // The number stands before its tag, as in "42 n_base".
        const auto value = parts.size() >= 2 ? number(parts[0]) : std::nullopt;
        const auto tag = parts.size() >= 2 ? tags.find(parts[1]) : tags.end();
        if (!value || *value < 0 || tag == tags.end()) return "has a damaged header";
        h.*(tag->second) = *value;
    }
    if (h.basePhones == 0 || h.baseSenones == 0 || h.matrices == 0 || h.baseSenones > h.senones ||
        h.basePhones >= mostBasePhones || h.senones >= mostSenones) {
        return "declares impossible counts";
    }
    // Added in 64 bits, since two large 32-bit counts could overflow. The next test then bounds
    // the sum by the state map, which is what lets readTextModelDefinition add the same counts in
    // 32 bits.
    const std::int64_t phones = std::int64_t{h.basePhones} + h.triphones;
    if (phones > h.stateMap || h.stateMap % phones != 0) return "declares impossible counts";
    // Each phone takes one map entry per state and one more: 40 base phones and 100 triphones with
    // a map of 560 give 560 / 140 - 1 = 3 states.
    const std::int64_t states = h.stateMap / phones - 1;
    if (states < 1 || states > maximumStatesPerPhone) return "declares an unsupported number of states per phone";
    return {};
}

struct Phone {
    std::int32_t base = 0;
    std::vector<std::int32_t> senones;
};

}  // namespace

Result readTextModelDefinition(std::string_view text) {
    Lines lines(text);
    Header h;
    if (auto fault = headerFault(lines, h); !fault.empty()) return Result::failed(fault);
    // headerFault does not look at this flag, so it is tested before any count is relied on.
    if (lines.tooLong) return Result::failed("has an overlong line");
    const std::int32_t phoneCount = h.basePhones + h.triphones;
    const std::int32_t states = h.stateMap / phoneCount - 1;

    ModelDefinition definition;
    std::map<std::string, std::int32_t> baseIds;
    std::vector<bool> filler;
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t, char>> triphones;
    std::vector<Phone> phones;
    for (std::int32_t index = 0; index < phoneCount; ++index) {
        const auto line = lines.next();
        if (!line || lines.tooLong) return Result::failed(line ? "has an overlong line" : "is cut short");
        // Six words come before the senones and one after them, so a phone with 3 states has 10
        // words.
        const auto parts = whitespaceWords(*line);
        const bool isBase = index < h.basePhones;
        // base left right position attribute matrix states... N
        if (parts.size() != static_cast<std::size_t>(7 + states)) return Result::failed("has a damaged phone line");
        Phone phone;
        if (isBase) {
            // A base phone's id is its place among the phone lines, and triphones refer to it by
            // that id.
            if (!baseIds.emplace(folded(parts[0]), index).second) return Result::failed("repeats a base phone");
            if (parts[1] != "-" || parts[2] != "-" || parts[3] != "-") {
                return Result::failed("has a damaged phone line");
            }
            if (parts[4] != "filler" && parts[4] != "n/a") return Result::failed("has a damaged phone line");
            definition.basePhones.emplace_back(parts[0]);
            filler.push_back(parts[4] == "filler");
            phone.base = index;
        } else {
            std::int32_t ids[3];
            for (int i = 0; i < 3; ++i) {
                const auto found = baseIds.find(folded(parts[i]));
                if (found == baseIds.end()) return Result::failed("has a triphone with an unknown base phone");
                ids[i] = found->second;
            }
            if (parts[3].size() != 1 || std::string_view("besi").find(parts[3][0]) == std::string_view::npos) {
                return Result::failed("has a triphone with an unknown word position");
            }
            // A triphone has to carry the same attribute as its base phone, the first of the three
            // names.
            if (parts[4] != (filler[static_cast<std::size_t>(ids[0])] ? "filler" : "n/a")) {
                return Result::failed("has a damaged phone line");
            }
            // Ids make up the key, so two spellings that differ only in case are caught as a
            // repeat. The same three phones may appear again at another word position.
            if (!triphones.emplace(ids[0], ids[1], ids[2], parts[3][0]).second) {
                return Result::failed("repeats a triphone");
            }
            phone.base = ids[0];
        }
        const auto matrix = number(parts[5]);
        if (!matrix || *matrix < 0 || *matrix >= h.matrices) {
            return Result::failed("has a phone with an unknown transition matrix");
        }
        for (std::int32_t state = 0; state < states; ++state) {
            const auto senone = number(parts[6 + static_cast<std::size_t>(state)]);
            // Base phones may only use the senones at the start of the range; triphones may use
            // any of them.
            const std::int32_t limit = isBase ? h.baseSenones : h.senones;
            if (!senone || *senone < 0 || *senone >= limit) return Result::failed("has a state with an unknown senone");
            phone.senones.push_back(*senone);
        }
        if (parts.back() != "N") return Result::failed("has a damaged phone line");
        phones.push_back(std::move(phone));
    }
    if (lines.tooLong) return Result::failed("has an overlong line");
    if (std::int64_t{h.basePhones} * states != h.baseSenones) {
        return Result::failed("declares base senones that do not match its base phones");
    }

    // The engine gives every senone a base phone: by the triphones that use
    // it, or by lying strictly inside the range another base phone's
    // senones span, and requires the spans to cover all senones.
    std::vector<std::int32_t> senoneBase(static_cast<std::size_t>(h.senones), -1);
    // The check above made the base senones exactly one run of `states` per base phone, so
    // division finds the owner: with 3 states, senone 7 belongs to base phone 2.
    for (std::int32_t senone = 0; senone < h.baseSenones; ++senone) senoneBase[senone] = senone / states;
    for (std::int32_t index = h.basePhones; index < phoneCount; ++index) {
        // When triphones of different base phones share a senone, the one listed last owns it.
        for (const auto senone : phones[index].senones) senoneBase[senone] = phones[index].base;
    }
    // Zero can stand for "no senone yet" because the spans start at baseSenones, which is at least
    // 1.
    std::vector<std::int32_t> first(static_cast<std::size_t>(h.basePhones), 0);
    std::vector<std::int32_t> last(static_cast<std::size_t>(h.basePhones), 0);
    for (std::int32_t senone = h.baseSenones; senone < h.senones; ++senone) {
        const auto base = senoneBase[senone];
        if (base < 0) continue;
        // Senones are visited in rising order, so the first hit is the span's lowest and the
        // latest its highest.
        if (first[base] == 0) first[base] = senone;
        last[base] = senone;
    }
    for (std::int32_t senone = h.baseSenones; senone < h.senones; ++senone) {
        if (senoneBase[senone] >= 0) continue;
        bool inside = false;
        for (std::int32_t base = 0; base < h.basePhones && !inside; ++base) {
            // If a base phone's triphones use senones 120 and 123 only, 121 and 122 lie inside its
            // span and are accepted.
            inside = senone > first[base] && senone < last[base];
        }
        if (!inside) return Result::failed("has a senone that no phone uses");
    }
    // The spans must add up to the senone count exactly, so overlapping ones fail as well: 120
    // base senones with spans 120 to 125 and 124 to 129 make 132, not 130.
    std::int64_t covered = h.baseSenones;
    for (std::int32_t base = 0; base < h.basePhones; ++base) {
        if (first[base] > 0) covered += last[base] - first[base] + 1;
    }
    if (covered != h.senones) return Result::failed("has senones that no phone uses");
    if (auto fault = basePhonesFault(definition.basePhones); !fault.empty()) return Result::failed(fault);

    definition.phones = phoneCount;
    definition.statesPerPhone = states;
    definition.senones = h.senones;
    definition.transitionMatrices = h.matrices;
    return {std::move(definition), {}};
}

}  // namespace velmora
