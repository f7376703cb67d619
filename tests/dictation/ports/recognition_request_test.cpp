/*
 * Exercises RecognitionRequest from both its sides: a producer that appends fragments of samples
 * and then ends the audio or reports a failed capture, and a consumer that takes what has
 * collected. Most cases run both sides on one thread, filling the request first so that take has
 * something to return; the last two use a second thread to release a take that is waiting. Each
 * test owns its request, so no state passes from one to the next.
 */
#include <gtest/gtest.h>

#include <thread>

#include "dictation/ports/recognition_request.h"

namespace velmora::testing {
namespace {

// The fragment only points into `samples`, so the vector must live until append returns; a
// temporary in the call does. The second field counts frames, not samples: {1, 2, 3, 4} in stereo
// is 4 / 2 = 2 frames.
AudioFragment fragmentOf(const std::vector<float>& samples, AudioFormat format) {
    return AudioFragment{samples.data(), static_cast<std::uint32_t>(samples.size() / format.channelCount), format};
}

const AudioFormat stereo48k{48000, 2};

TEST(RecognitionRequest, KeepsAudioAppendedBeforeAnyoneTakesIt) {
    RecognitionRequest request;
    request.append(fragmentOf({1, 2, 3, 4}, stereo48k));
    request.append(fragmentOf({5, 6}, stereo48k));
    request.endAudio();

    RecognitionRequest::Audio audio;
    ASSERT_TRUE(request.take(audio));
    EXPECT_EQ(audio.samples, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(audio.format.sampleRate, 48000);
    EXPECT_EQ(audio.format.channelCount, 2u);
    EXPECT_TRUE(audio.ended);
}

TEST(RecognitionRequest, BacklogStopsGrowingAtItsLimitUntilTaken) {
    const AudioFormat mono1k{1000, 1};
    const std::vector<float> second(1000, 0.5f);
    RecognitionRequest request;
    const auto limit = static_cast<std::size_t>(RecognitionRequest::maxBacklog.count());
    // Each fragment is 1000 samples at 1 kHz, one second, so a limit counted in seconds is passed
    // by five fragments.
    for (std::size_t i = 0; i < limit + 5; ++i) request.append(fragmentOf(second, mono1k));
    RecognitionRequest::Audio audio;
    std::size_t taken = 0;
    while (taken < limit * 1000) {
        ASSERT_TRUE(request.take(audio));
        ASSERT_FALSE(audio.samples.empty());
        taken += audio.samples.size();
    }
    EXPECT_EQ(taken, limit * 1000);

    request.append(fragmentOf(second, mono1k));
    request.endAudio();
    ASSERT_TRUE(request.take(audio));
    EXPECT_EQ(audio.samples.size(), static_cast<std::size_t>(RecognitionRequest::maxTake.count()));
}

// However far behind the consumer is, a take brings at most maxTake of
// audio; a failure (or the end) comes with the last of the audio before it.
TEST(RecognitionRequest, ABacklogIsTakenInBoundedPieces) {
    const AudioFormat mono1k{1000, 1};
    RecognitionRequest request;
    request.append(fragmentOf(std::vector<float>(1200, 0.5f), mono1k));
    request.captureFailed("Entity killed");
    RecognitionRequest::Audio audio;
    const auto most = static_cast<std::size_t>(RecognitionRequest::maxTake.count());  // at 1 kHz
    std::vector<std::size_t> sizes;
    do {
        ASSERT_TRUE(request.take(audio));
        sizes.push_back(audio.samples.size());
        // With pieces of 500, say, the counts reach 500, 1000 and 1500, so the failure may show
        // only at the third, which holds the last 200.
        EXPECT_EQ(audio.failure.has_value(), sizes.size() * most >= 1200);
    } while (!audio.failure);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{most, most, 1200 - 2 * most}));
}

TEST(RecognitionRequest, AudioAfterTheEndIsIgnored) {
    RecognitionRequest request;
    request.endAudio();
    request.append(fragmentOf({1, 2}, stereo48k));
    RecognitionRequest::Audio audio;
    // The end alone is enough for take to return true, with no samples.
    ASSERT_TRUE(request.take(audio));
    EXPECT_TRUE(audio.samples.empty());
    EXPECT_TRUE(audio.ended);
}

TEST(RecognitionRequest, CaptureFailureReachesTheConsumerAfterTheAudioBeforeIt) {
    RecognitionRequest request;
    request.append(fragmentOf({1, 2}, stereo48k));
    request.captureFailed("Entity killed");
    RecognitionRequest::Audio audio;
    ASSERT_TRUE(request.take(audio));
    EXPECT_EQ(audio.samples, (std::vector<float>{1, 2}));
    EXPECT_EQ(audio.failure, "Entity killed");
}

TEST(RecognitionRequest, TakeWaitsForAudioFromAnotherThread) {
    RecognitionRequest request;
    std::thread audioThread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        request.append(fragmentOf({7, 8}, stereo48k));
    });
    RecognitionRequest::Audio audio;
    ASSERT_TRUE(request.take(audio));
    EXPECT_EQ(audio.samples, (std::vector<float>{7, 8}));
    EXPECT_FALSE(audio.ended);
    audioThread.join();
}

TEST(RecognitionRequest, InterruptWakesABlockedConsumer) {
    RecognitionRequest request;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        request.interrupt();
    });
    RecognitionRequest::Audio audio;
    EXPECT_FALSE(request.take(audio));
    // An interrupt lasts: nothing would wake this second take if it waited again.
    EXPECT_FALSE(request.take(audio));
    canceller.join();
}

}  // namespace
}  // namespace velmora::testing
