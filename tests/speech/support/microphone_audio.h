#pragma once

#include <cstddef>
#include <vector>

#include "dictation/ports/audio_format.h"
#include "tests/speech/support/recordings.h"

namespace velmora::testing {

// A recording as a microphone would capture it: interleaved float samples.
struct MicrophoneAudio {
    std::vector<float> samples;
    AudioFormat format;
    double seconds() const { return samples.size() / format.channelCount / format.sampleRate; }
};

// Converts with sox, whose resampler differs from the one under test.
// Empty samples when sox fails.
MicrophoneAudio asMicrophoneAudio(const Recording& recording, AudioFormat format = {48000, 2});

// The same audio with digital silence before and after it, in frames.
MicrophoneAudio withSilence(MicrophoneAudio audio, std::size_t framesBefore, std::size_t framesAfter);

}  // namespace velmora::testing
