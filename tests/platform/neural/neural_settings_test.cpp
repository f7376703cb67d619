/*
 * Changes default NeuralSettings case by case and checks what validate() answers: nothing when the
 * settings hold, otherwise a message that starts with the name of the offending field.
 */
#include "platform/neural/neural_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace velmora::testing {
namespace {

// Ordered comparisons with NaN are false, so a check that only asks whether a value is too low or
// too high would let it through.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

struct Change {
    const char* name;
    std::function<void(NeuralSettings&)> apply;
    const char* fault;  // its start; none when the settings hold

    friend void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }
};

class NeuralSettingsValidation : public ::testing::TestWithParam<Change> {};

TEST_P(NeuralSettingsValidation, NamesTheFirstFieldOutOfItsRange) {
    // Each case starts from the defaults, so these must be valid themselves. Otherwise a fault in
    // a default could be named instead of the field under test.
    NeuralSettings settings;
    GetParam().apply(settings);
    const auto fault = settings.validate();
    if (GetParam().fault == nullptr) {
        EXPECT_FALSE(fault) << *fault;
    } else {
        // Stops here when no fault came back, because the next check dereferences it.
        ASSERT_TRUE(fault);
        // Only the start is compared, which leaves the rest of the message free to change.
        EXPECT_TRUE(fault->starts_with(GetParam().fault)) << *fault;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NeuralSettingsValidation,
    ::testing::Values(
        Change{"defaults", [](NeuralSettings&) {}, nullptr},
        Change{"bench_sweep_values", [](NeuralSettings& s) {
                   // Zero is accepted as a floor and 1 as a decode share, while -0.1 and 1.5 are
                   // refused below.
                   s.detector.faintAudioFloor = 0;
                   s.detector.speechThreshold = 0.35f;
                   s.transcriber.partialDecodeShare = 1;
                   s.runtime.threads = 2;
               }, nullptr},
        Change{"threshold_one", [](NeuralSettings& s) { s.detector.speechThreshold = 1; }, "speechThreshold"},
        Change{"pause_not_a_number", [](NeuralSettings& s) { s.detector.pauseSeconds = notANumber; }, "pauseSeconds"},
        Change{"floor_negative", [](NeuralSettings& s) { s.detector.faintAudioFloor = -0.1f; }, "faintAudioFloor"},
        Change{"cadence_zero", [](NeuralSettings& s) { s.transcriber.partialCadenceSeconds = 0; },
               "partialCadenceSeconds"},
        Change{"share_above_one", [](NeuralSettings& s) { s.transcriber.partialDecodeShare = 1.5; },
               "partialDecodeShare"},
        Change{"cut_search_as_long_as_the_longest", [](NeuralSettings& s) { s.transcriber.cutSearchSeconds = 20; },
               "longestUtteranceSeconds"},
        Change{"no_context", [](NeuralSettings& s) { s.transcriber.contextSeconds = 0; }, "contextSeconds"},
        Change{"agreement_not_a_number", [](NeuralSettings& s) { s.partials.agreementSeconds = notANumber; },
               "agreementSeconds"},
        Change{"no_threads", [](NeuralSettings& s) { s.runtime.threads = 0; }, "threads"},
        Change{"detector_before_runtime", [](NeuralSettings& s) {
                   // Two fields are wrong at once, and the detector's is set last but must be
                   // named. The order of the checks decides, not the order of the changes.
                   s.runtime.threads = 0;
                   s.detector.pauseSeconds = 0;
               }, "pauseSeconds"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::testing
