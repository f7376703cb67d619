/*
 * Pushes a numbered sample stream through a FrameRegrouper in byte pieces of various sizes and
 * joins the buffers it hands back. The joined output must equal the input up to the last whole
 * buffer. One regrouper serves all pieces of a case, since leftover bytes have to survive from
 * push to push.
 */
#include "platform/audio/frame_regrouper.h"

#include <gtest/gtest.h>

#include <numeric>

namespace velmora {
namespace {

struct RegroupCase {
    const char* name;
    std::uint32_t frames;
    std::uint32_t channels;
    // These are bytes, not samples, so a piece may end inside a float. Their sum must be a
    // multiple of sizeof(float), or the last push would read past the input: 3+5+7+61+2+250 is 328
    // bytes, or 82 samples.
    std::vector<std::size_t> pieceBytes;
};

class FrameRegrouperTest : public ::testing::TestWithParam<RegroupCase> {};

// Whatever the pieces, the output is the input cut into whole buffers, in
// order, and an incomplete tail is held back.
TEST_P(FrameRegrouperTest, CutsTheStreamIntoWholeBuffers) {
    const RegroupCase& c = GetParam();
    const std::size_t totalBytes = std::accumulate(c.pieceBytes.begin(), c.pieceBytes.end(), std::size_t{0});
    std::vector<float> input(totalBytes / sizeof(float));
    // Distinct values make a lost, doubled or swapped sample show up in the comparison.
    std::iota(input.begin(), input.end(), 1.0f);

    FrameRegrouper regrouper;
    regrouper.reset(c.frames, c.channels);
    std::vector<float> output;
    std::size_t buffers = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    for (std::size_t piece : c.pieceBytes) {
        regrouper.push(bytes, piece, [&](const float* samples, std::uint32_t frames) {
            EXPECT_EQ(frames, c.frames);
            output.insert(output.end(), samples, samples + std::size_t{frames} * c.channels);
            ++buffers;
        });
        bytes += piece;
    }

    const std::size_t bufferSamples = std::size_t{c.frames} * c.channels;
    // Integer division leaves out the tail: 82 samples in buffers of 16 give 5 buffers, and the
    // last 2 samples must not appear.
    EXPECT_EQ(buffers, input.size() / bufferSamples);
    input.resize(buffers * bufferSamples);
    EXPECT_EQ(output, input);
}

INSTANTIATE_TEST_SUITE_P(Pieces, FrameRegrouperTest,
                         ::testing::Values(RegroupCase{"SmallPieces", 1024, 1, std::vector<std::size_t>(300, 40)},
                                         RegroupCase{"ExactBuffers", 1024, 1, {4096, 4096}},
                                         RegroupCase{"OnePieceSpanningBuffers", 256, 1, {4096 + 100}},
                                         RegroupCase{"PiecesSplittingSamples", 16, 1, {3, 5, 7, 61, 2, 250}},
                                         RegroupCase{"Stereo", 1024, 2, {3000, 9000, 12000}},
                                         RegroupCase{"LessThanOneBuffer", 1024, 1, {4000}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
