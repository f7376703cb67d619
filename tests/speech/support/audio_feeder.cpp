#include "tests/speech/support/audio_feeder.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace velmora::testing {

void feed(AudioSink& sink, const MicrophoneAudio& audio, double speed, std::size_t firstFrame, std::size_t endFrame) {
    constexpr std::size_t fragmentFrames = 1024;
    const std::size_t channels = audio.format.channelCount;
    endFrame = std::min(endFrame, audio.samples.size() / channels);
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t frame = firstFrame; frame < endFrame; frame += fragmentFrames) {
        const auto frames = std::min(fragmentFrames, endFrame - frame);
        sink.append({audio.samples.data() + frame * channels, static_cast<std::uint32_t>(frames), audio.format});
        if (speed > 0) {
            const std::chrono::duration<double> fed((frame + frames - firstFrame) / audio.format.sampleRate / speed);
            std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(fed));
        }
    }
}

}  // namespace velmora::testing
