// Both engines' settings: each `validate()` names the first field out of its
// range, NaN included, and lets the defaults and the benchmarks' sweeps pass.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "speech/pocketsphinx/decoder_settings.h"
#include "speech/streaming/neural_settings.h"
#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

// NaN compares false with every number, so a check that only rejects values below or above a limit
// would let it through; the cases with this value need a check that asks whether the value lies
// inside.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// What `validate()` says of the defaults of `Settings` after `change`.
template <typename Settings>
std::function<std::optional<std::string>()> validated(std::function<void(Settings&)> change) {
    // The function runs later, in the test body, when the parameter `change` is gone, so the
    // lambda keeps its own copy. Each call starts from fresh defaults, and no case can see
    // another's changes.
    return [change] {
        Settings settings;
        change(settings);
        return settings.validate();
    };
}

// The `std::function` hides which settings type a case is about, so one table and one test body
// serve both engines.
struct SettingsCase : NamedCase {
    std::function<std::optional<std::string>()> validate;
    const char* fault;  // its start; none when the settings hold
};

class EngineSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(EngineSettings, NameTheFirstFieldOutOfItsRange) {
    const auto fault = GetParam().validate();
    // A null `fault` marks settings that must pass. The message after `<<` is evaluated only when
    // the expectation fails, that is when `fault` holds a text, so `*fault` never reads an empty
    // optional here.
    if (GetParam().fault == nullptr) {
        EXPECT_FALSE(fault) << *fault;
    } else {
        // An assertion rather than an expectation: it leaves the test before the next line
        // dereferences an empty optional.
        ASSERT_TRUE(fault);
        // Only the start is compared, which is the field's name, so the wording of the range after
        // it can change without touching this table.
        EXPECT_TRUE(fault->starts_with(GetParam().fault)) << *fault;
    }
}

using Neural = NeuralSettings;
using Decoder = DecoderSettings;

// Apart from the sweeps and `detector_before_runtime`, a row changes at most one field of the
// defaults, so the fault can be traced to that change. The named field need not be the changed
// one: setting `cutSearchSeconds` to 20 is reported under `longestUtteranceSeconds`, which has to
// be the longer of the two.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineSettings,
    ::testing::Values(
        SettingsCase{"neural_defaults", validated<Neural>([](Neural&) {}), nullptr},
        SettingsCase{"neural_sweep_values", validated<Neural>([](Neural& s) {
                         // Zero is the lowest value allowed, while `floor_negative` shows -0.1
                         // refused.
                         s.detector.faintAudioFloor = 0;
                         s.detector.speechThreshold = 0.35f;
                         // One is the highest share allowed, while `share_above_one` shows 1.5
                         // refused.
                         s.transcriber.partialDecodeShare = 1;
                         s.runtime.threads = 2;
                     }), nullptr},
        SettingsCase{"threshold_one", validated<Neural>([](Neural& s) { s.detector.speechThreshold = 1; }),
                     "speechThreshold"},
        SettingsCase{"pause_not_a_number", validated<Neural>([](Neural& s) { s.detector.pauseSeconds = notANumber; }),
                     "pauseSeconds"},
        SettingsCase{"floor_negative", validated<Neural>([](Neural& s) { s.detector.faintAudioFloor = -0.1f; }),
                     "faintAudioFloor"},
        SettingsCase{"cadence_zero", validated<Neural>([](Neural& s) { s.transcriber.partialCadenceSeconds = 0; }),
                     "partialCadenceSeconds"},
        SettingsCase{"share_above_one", validated<Neural>([](Neural& s) { s.transcriber.partialDecodeShare = 1.5; }),
                     "partialDecodeShare"},
        SettingsCase{"cut_search_as_long_as_the_longest",
                     validated<Neural>([](Neural& s) { s.transcriber.cutSearchSeconds = 20; }),
                     "longestUtteranceSeconds"},
        SettingsCase{"no_context", validated<Neural>([](Neural& s) { s.transcriber.contextSeconds = 0; }),
                     "contextSeconds"},
        SettingsCase{"closing_silence_negative",
                     validated<Neural>([](Neural& s) { s.transcriber.closingSilenceSeconds = -0.1; }),
                     "closingSilenceSeconds"},
        SettingsCase{"neural_agreement_not_a_number",
                     validated<Neural>([](Neural& s) { s.partials.agreementSeconds = notANumber; }),
                     "agreementSeconds"},
        SettingsCase{"no_threads", validated<Neural>([](Neural& s) { s.runtime.threads = 0; }), "threads"},
        SettingsCase{"detector_before_runtime", validated<Neural>([](Neural& s) {
                         // Both fields are out of range, and the one assigned second is expected
                         // in the fault. The order is therefore that of the checks in
                         // `validate()`, detector before runtime, and not the order of the
                         // assignments.
                         s.runtime.threads = 0;
                         s.detector.pauseSeconds = 0;
                     }), "pauseSeconds"},
        SettingsCase{"decoder_defaults", validated<Decoder>([](Decoder&) {}), nullptr},
        SettingsCase{"decoder_sweep_values", validated<Decoder>([](Decoder& s) {
                         // Three fields leave their defaults at once, and the settings as a whole
                         // must still pass.
                         s.maxActiveHmms = 2500;
                         s.topGaussians = 2;
                         s.secondPass = false;
                     }), nullptr},
        SettingsCase{"no_hmms", validated<Decoder>([](Decoder& s) { s.maxActiveHmms = 0; }), "maxActiveHmms"},
        SettingsCase{"no_gaussians", validated<Decoder>([](Decoder& s) { s.topGaussians = 0; }), "topGaussians"},
        SettingsCase{"lead_in_not_a_number", validated<Decoder>([](Decoder& s) { s.leadInSeconds = notANumber; }),
                     "leadInSeconds"},
        SettingsCase{"utterance_no_longer_than_its_lead_in",
                     validated<Decoder>([](Decoder& s) { s.longestUtteranceSeconds = 0.5; }),
                     "longestUtteranceSeconds"},
        SettingsCase{"second_pass_never_gives_way",
                     validated<Decoder>([](Decoder& s) { s.secondPassGivesWayAfterSeconds = 0; }),
                     "secondPassGivesWayAfterSeconds"},
        SettingsCase{"decoder_agreement_negative",
                     validated<Decoder>([](Decoder& s) { s.partials.agreementSeconds = -1; }), "agreementSeconds"}),
    caseName);

}  // namespace
}  // namespace velmora::testing
