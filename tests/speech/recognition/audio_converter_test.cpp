/*
 * Runs generated float audio through an AudioConverter and checks the length, loudness and range
 * of the 16 kHz mono output, as int16 or float. A converter carries resampler state from one
 * convert() call to the next, and each call adds to the caller's vector. Tests that check the
 * total length therefore keep one converter for the stream and call drain() last.
 */
#include "speech/recognition/audio_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

struct ConversionCase : NamedCase {
    AudioFormat format;
    bool oppositeChannels;  // second channel is the first one inverted
    double expectedRms;     // of the int16 output
};

// One second of a 440 Hz tone at half scale, delivered in 1024-frame buffers.
std::vector<std::int16_t> convertTone(const ConversionCase& param) {
    // One second of audio, so the rate is also the number of frames.
    const auto rate = static_cast<std::size_t>(param.format.sampleRate);
    const std::size_t channels = param.format.channelCount;
    std::vector<float> samples(rate * channels);
    for (std::size_t frame = 0; frame < rate; ++frame) {
        const auto value = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440.0 * frame / rate));
        for (std::size_t channel = 0; channel < channels; ++channel) {
            // With two channels the inverted one cancels the first when they are averaged, hence
            // the expected RMS of 0.
            samples[frame * channels + channel] = (param.oppositeChannels && channel == 1) ? -value : value;
        }
    }
    AudioConverter converter;
    std::vector<std::int16_t> out;
    // Steps count interleaved samples, so no frame is split between buffers. At 48 kHz that makes
    // 46 full buffers and a last one of 896 frames.
    for (std::size_t offset = 0; offset < samples.size(); offset += 1024 * channels) {
        const auto count = std::min<std::size_t>(1024 * channels, samples.size() - offset);
        EXPECT_TRUE(converter.convert(std::span(samples).subspan(offset, count), param.format, out));
    }
    // Whatever the resampler still holds belongs to the second being measured.
    converter.drain(out);
    return out;
}

// Leaves out `skip` samples at both ends, where the resampler's edges would distort the level.
// Needs more than 2 * skip samples, or the unsigned subtraction wraps.
double rms(const std::vector<std::int16_t>& samples, std::size_t skip) {
    double sum = 0;
    for (std::size_t i = skip; i < samples.size() - skip; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(samples.size() - 2 * skip));
}

class AudioConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(AudioConversion, GivesOneSecondOf16kHzMono) {
    const auto out = convertTone(GetParam());
    EXPECT_NEAR(double(out.size()), 16000.0, 16.0);
    EXPECT_NEAR(rms(out, 200), GetParam().expectedRms, 0.02 * 32767);
}

// A sine's RMS is its peak divided by the square root of 2: 0.5 / 1.414 * 32767 is about 11585.
const double halfScaleSineRms = 0.5 / std::numbers::sqrt2 * 32767;

INSTANTIATE_TEST_SUITE_P(Formats, AudioConversion,
                         ::testing::Values(ConversionCase{"Stereo48k", {48000, 2}, false, halfScaleSineRms},
                                           ConversionCase{"Mono44k1", {44100, 1}, false, halfScaleSineRms},
                                           ConversionCase{"Mono16k", {16000, 1}, false, halfScaleSineRms},
                                           ConversionCase{"FourChannels96k", {96000, 4}, false, halfScaleSineRms},
                                           ConversionCase{"ChannelsAveraged", {48000, 2}, true, 0.0}),
                         caseName);

TEST(AudioConverter, FullScaleIsClampedNotWrapped) {
    const std::vector<float> loud(4800, 1.5f);
    AudioConverter converter;
    std::vector<std::int16_t> out;
    ASSERT_TRUE(converter.convert(loud, {48000, 1}, out));
    ASSERT_FALSE(out.empty());
    // 1.5 scales to about 49150, which would wrap to a negative int16. The first 100 samples are
    // left to the resampler's start.
    for (std::size_t i = 100; i < out.size(); ++i) EXPECT_GT(out[i], 30000) << i;
}

// Samples that are not numbers, infinite or absurdly large become silence or
// full scale before the resampler, whose filter would otherwise carry them
// into every later output.
TEST(AudioConverter, NonFiniteAndAbsurdSamplesLeaveLaterAudioIntact) {
    for (const float bad : {INFINITY, -INFINITY, NAN, 1e30f, -1e38f}) {
        AudioConverter converter;
        std::vector<float> out;
        ASSERT_TRUE(converter.convert(std::vector<float>(480, bad), {48000, 1}, out));
        std::vector<float> tone(48000);
        for (std::size_t i = 0; i < tone.size(); ++i) {
            tone[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440.0 * double(i) / 48000));
        }
        // Drops the output of the bad samples but keeps the converter, so anything left in its
        // filter would show up in the tone.
        out.clear();
        ASSERT_TRUE(converter.convert(tone, {48000, 1}, out));
        ASSERT_FALSE(out.empty());
        double sum = 0;
        for (const float sample : out) {
            ASSERT_TRUE(std::isfinite(sample)) << bad;
            ASSERT_LE(std::fabs(sample), 1.0f) << bad;
            sum += double(sample) * sample;
        }
        EXPECT_NEAR(std::sqrt(sum / double(out.size())), 0.5 / std::numbers::sqrt2, 0.02) << bad;
    }
}

TEST(AudioConverter, RefusesFormatsItCannotResample) {
    const std::vector<float> samples(1024, 0.1f);
    std::vector<std::int16_t> out;
    // No channels, then no sample rate: both must be refused by returning false.
    EXPECT_FALSE(AudioConverter().convert(samples, {48000, 0}, out));
    EXPECT_FALSE(AudioConverter().convert(samples, {0, 1}, out));
}

TEST(AudioConverter, FormatChangeMidStreamKeepsTheAudio) {
    AudioConverter converter;
    std::vector<std::int16_t> out;
    ASSERT_TRUE(converter.convert(std::vector<float>(48000, 0.25f), {48000, 1}, out));
    // 2 * 44100 interleaved samples are again one second, so both parts together give 32000
    // samples. Losing the first format's held samples at the switch would shorten that.
    ASSERT_TRUE(converter.convert(std::vector<float>(2 * 44100, 0.25f), {44100, 2}, out));
    converter.drain(out);
    EXPECT_NEAR(double(out.size()), 32000.0, 32.0);
}

}  // namespace
}  // namespace velmora::testing
