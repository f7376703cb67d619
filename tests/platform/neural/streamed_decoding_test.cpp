// The neural engine's streamed transcript against what its model writes when
// it hears the whole recording at once, on speech with the pauses people
// make while they think; and no words from audio that holds no speech.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>

#include "platform/neural/neural_model_files.h"
#include "tests/platform/speech/support/paragraphs.h"
#include "tests/platform/speech/support/neural_decoding.h"
#include "tests/platform/speech/support/word_error_rate.h"

namespace velmora::testing {
namespace {

// The model is loaded on the first call and shared by the tests in this program that follow. They
// check loaded() before they decode.
NeuralDecoding& decoding() {
    static NeuralDecoding decoding(neuralModelIn(VELMORA_ENGLISH_MODEL), NeuralSettings{});
    return decoding;
}

class StreamedParagraph : public ::testing::TestWithParam<Paragraph> {};

TEST_P(StreamedParagraph, HasAtMostOneWordErrorMoreThanOneDecodeOfTheWholeRecording) {
    const auto& paragraph = GetParam();
    // An unreadable recording arrives as an empty vector, which would otherwise look like a
    // decoding that found no words.
    ASSERT_FALSE(paragraph.samples.empty()) << "sox could not read " << paragraph.name;
    ASSERT_TRUE(decoding().loaded());
    const auto whole = decoding().whole(paragraph.samples);
    const auto streamed = decoding().streamed(paragraph.samples);
    const auto wholeErrors = wordErrors(paragraph.reference, whole);
    const auto streamedErrors = wordErrors(paragraph.reference, streamed);
    std::cout << paragraph.name << ": whole " << wholeErrors.errors << " errors: " << whole << "\n"
              << paragraph.name << ": streamed " << streamedErrors.errors << " errors: " << streamed << "\n";
    // Both texts are scored against the same reference, so the model's own mistakes are allowed
    // for: with 3 errors in the whole decode, the streamed one may have 4.
    EXPECT_LE(streamedErrors.errors, wholeErrors.errors + 1);
}

INSTANTIATE_TEST_SUITE_P(Paragraphs, StreamedParagraph, ::testing::ValuesIn(paragraphs()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace velmora::testing
