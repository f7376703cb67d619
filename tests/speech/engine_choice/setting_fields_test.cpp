// The settings named field by field (setting_fields.h), through both
// engines' settings: a field set by its name alone, nested parts included,
// each of the fields' types read, bad names and values refused, the faults
// `validate()` words from each kind of range, and the settings line reading
// back as the same settings.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "speech/engine_kit/setting_fields.h"
#include "speech/pocketsphinx/decoder_settings.h"
#include "speech/streaming/neural_settings.h"
#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

// The defaults of `Settings` after one assignment.
struct Assigned {
    // Holds the text from `setSetting`, and no value when the assignment was taken.
    std::optional<std::string> setFault;
    std::optional<std::string> validateFault;
    std::string text;
};

// Returns a function without the settings type in its signature, so rows for both engines fit one
// table. The lambda keeps only the pointer, so `assignment` must outlive it, as the string
// literals in the table do.
template <typename Settings>
std::function<Assigned()> assigned(const char* assignment) {
    return [assignment] {
        Settings settings;
        // A refused assignment does not end the function. Validation and the settings line still
        // run, which lets a row show that the default stayed: `threads=1.5` is refused and the
        // line still holds `threads=1`.
        const auto setFault = setSetting(settings, assignment);
        return Assigned{setFault, settings.validate(), settingsText(settings)};
    };
}

// The two faults belong to separate stages. `setFault` is for a name or value that cannot be read,
// `validateFault` for a value that was read and stored but lies outside its range.
struct AssignmentCase : NamedCase {
    std::function<Assigned()> assign;
    const char* setFault;       // none when the assignment is taken
    const char* validateFault;  // none when the settings hold
    // Null skips this check. A space at the end pins the value, so `partialDecodeShare=1 ` does
    // not match `partialDecodeShare=1.5`; a space in front pins the start of the name.
    const char* textHolds;      // what the settings line then holds
};

class SettingFields : public ::testing::TestWithParam<AssignmentCase> {};

TEST_P(SettingFields, SetByNameAndValidated) {
    const auto& wanted = GetParam();
    const auto outcome = wanted.assign();
    // The null test comes first because a `std::string` must not be built from a null pointer.
    // Whole optionals are compared, so an unexpected fault fails as well as a missing one, and the
    // wording has to match exactly.
    EXPECT_EQ(outcome.setFault, wanted.setFault ? std::optional<std::string>(wanted.setFault) : std::nullopt);
    EXPECT_EQ(outcome.validateFault,
              wanted.validateFault ? std::optional<std::string>(wanted.validateFault) : std::nullopt);
    // The line is searched rather than compared whole, so a row depends on the one field it names
    // and not on the other defaults.
    if (wanted.textHolds) {
        EXPECT_NE(outcome.text.find(wanted.textHolds), std::string::npos) << outcome.text;
    }
}

using Neural = NeuralSettings;
using Decoder = DecoderSettings;

// The first rows must pass both stages, the next are refused by `setSetting`, and the last are
// stored and then refused by `validate()`. NaN belongs to the last group: `pauseSeconds=nan` is
// read as a number, appears in the settings line, and fails only the range check. A range can also
// depend on another field, so `cutSearchSeconds=20` is reported under `longestUtteranceSeconds`.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingFields,
    ::testing::Values(
        // Each type, and a field of a part of a part.
        AssignmentCase{"double", assigned<Neural>("contextSeconds=12.5"), nullptr, nullptr, " contextSeconds=12.5 "},
        AssignmentCase{"float", assigned<Neural>("speechThreshold=0.35"), nullptr, nullptr, "speechThreshold=0.35 "},
        AssignmentCase{"int", assigned<Neural>("threads=3"), nullptr, nullptr, "threads=3"},
        AssignmentCase{"bool", assigned<Decoder>("secondPass=false"), nullptr, nullptr, " secondPass=false "},
        AssignmentCase{"decoder_part", assigned<Decoder>("agreementSeconds=0.5"), nullptr, nullptr,
                       "agreementSeconds=0.5 "},
        AssignmentCase{"closed_upper_end", assigned<Neural>("partialDecodeShare=1"), nullptr, nullptr,
                       "partialDecodeShare=1 "},
        AssignmentCase{"closed_lower_end", assigned<Neural>("faintAudioFloor=0"), nullptr, nullptr,
                       "faintAudioFloor=0 "},
        // Refused as they are set; the defaults stay.
        AssignmentCase{"unknown_name", assigned<Neural>("contextSecond=10"), "no setting is named contextSecond",
                       nullptr, "contextSeconds=20 "},
        AssignmentCase{"decoder_field_in_neural", assigned<Neural>("maxActiveHmms=100"),
                       "no setting is named maxActiveHmms", nullptr, nullptr},
        AssignmentCase{"no_value", assigned<Neural>("threads"), "not NAME=VALUE: threads", nullptr, nullptr},
        AssignmentCase{"empty_value", assigned<Neural>("pauseSeconds="), "not a value of pauseSeconds: ", nullptr,
                       "pauseSeconds=0.5 "},
        AssignmentCase{"trailing_text", assigned<Neural>("pauseSeconds=0.5s"), "not a value of pauseSeconds: 0.5s",
                       nullptr, nullptr},
        AssignmentCase{"fraction_for_int", assigned<Neural>("threads=1.5"), "not a value of threads: 1.5", nullptr,
                       "threads=1"},
        AssignmentCase{"word_for_bool", assigned<Decoder>("removeNoise=yes"), "not a value of removeNoise: yes",
                       nullptr, "removeNoise=true "},
        // Taken, then out of range: each kind of range's words.
        AssignmentCase{"open_both_ends", assigned<Neural>("speechThreshold=0"), nullptr,
                       "speechThreshold must be between 0 and 1", nullptr},
        AssignmentCase{"spelled_end", assigned<Neural>("faintAudioFloor=1"), nullptr,
                       "faintAudioFloor must be at least 0 and below full scale", nullptr},
        AssignmentCase{"not_a_number", assigned<Neural>("pauseSeconds=nan"), nullptr,
                       "pauseSeconds must be positive", "pauseSeconds=nan "},
        AssignmentCase{"open_lower_closed_upper", assigned<Neural>("partialDecodeShare=1.5"), nullptr,
                       "partialDecodeShare must be above 0 and at most 1", nullptr},
        AssignmentCase{"closed_both_ends", assigned<Neural>("closingSilenceSeconds=5.5"), nullptr,
                       "closingSilenceSeconds must be from 0 to 5", nullptr},
        AssignmentCase{"closed_int_ends", assigned<Neural>("threads=65"), nullptr, "threads must be from 1 to 64",
                       nullptr},
        AssignmentCase{"closed_lower_end_only", assigned<Neural>("marginSeconds=-0.1"), nullptr,
                       "marginSeconds must be at least 0", nullptr},
        AssignmentCase{"other_field_raised", assigned<Neural>("cutSearchSeconds=20"), nullptr,
                       "longestUtteranceSeconds must be longer than cutSearchSeconds", nullptr},
        AssignmentCase{"longer_than_not_a_number", assigned<Neural>("longestUtteranceSeconds=nan"), nullptr,
                       "longestUtteranceSeconds must be longer than cutSearchSeconds", nullptr},
        AssignmentCase{"decoder_longer_than", assigned<Decoder>("longestUtteranceSeconds=0.5"), nullptr,
                       "longestUtteranceSeconds must be longer than leadInSeconds", nullptr},
        AssignmentCase{"decoder_int", assigned<Decoder>("maxActiveHmms=0"), nullptr,
                       "maxActiveHmms must be at least 1", nullptr},
        AssignmentCase{"decoder_positive", assigned<Decoder>("secondPassGivesWayAfterSeconds=0"), nullptr,
                       "secondPassGivesWayAfterSeconds must be positive", nullptr}),
    caseName);

// The settings line of `changed`, read back field by field into the
// defaults, gives the same line; its names are each named once.
template <typename Settings>
void expectReadBack(const Settings& changed) {
    const auto text = settingsText(changed);
    // If the changed settings printed like the defaults, the comparison at the end would hold even
    // with a `setSetting` that did nothing. The assertion leaves only this helper, not the test
    // that called it.
    ASSERT_NE(text, settingsText(Settings{}));
    // Starts from the defaults, so each changed value can get here only through the text.
    Settings read;
    std::set<std::string> names;
    std::istringstream assignments(text);
    std::size_t count = 0;
    // The stream splits at whitespace, so each `NAME=VALUE` has to be free of spaces. `count` goes
    // up once for each piece, repeated names included.
    for (std::string assignment; assignments >> assignment; ++count) {
        EXPECT_EQ(setSetting(read, assignment), std::nullopt) << assignment;
        // Keeps what stands before the `=`, the name alone, so that the same name with two
        // different values would still count as one.
        names.insert(assignment.substr(0, assignment.find('=')));
    }
    EXPECT_EQ(settingsText(read), text);
    // A set drops repeats, so a name that appeared twice would leave it one smaller than `count`.
    EXPECT_EQ(names.size(), count) << text;
}

// The changes cover float, double, int and bool fields, several of them in nested parts, and both
// engines' settings go through the same helper.
TEST(SettingsLine, ReadsBackAsTheSameSettings) {
    Neural neural;
    neural.detector.faintAudioFloor = 0.00316f;
    // A third has no finite decimal form, so the text has to cut it somewhere, and the value read
    // from that text must print the same way again.
    neural.transcriber.closingSilenceSeconds = 1.0 / 3;
    neural.partials.agreementSeconds = 0.7;
    neural.runtime.threads = 2;
    expectReadBack(neural);
    Decoder decoder;
    decoder.topGaussians = 2;
    decoder.liveMean = false;
    decoder.partials.agreementSeconds = 0.1;
    // In double arithmetic this sum is 0.30000000000000004 and not the double nearest to 0.3,
    // which gives the line a value with a long decimal form.
    decoder.secondPassGivesWayAfterSeconds = 0.1 + 0.2;
    expectReadBack(decoder);
}

}  // namespace
}  // namespace velmora::testing
