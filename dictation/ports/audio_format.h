#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// A capture format: interleaved 32-bit float samples.
struct AudioFormat {
    double sampleRate = 0;
    std::uint32_t channelCount = 0;
};

// One fragment of captured audio, as the audio system handed it over; valid
// only during the call that passes it on.
struct AudioFragment {
    const float* samples = nullptr;  // frames * format.channelCount values
    std::uint32_t frames = 0;
    AudioFormat format;
};

// Where a running microphone delivers its audio, called on the audio thread.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void append(const AudioFragment& fragment) = 0;
    // Capture ended for good (device unplugged, server gone).
    virtual void captureFailed(const std::string& description) = 0;
};

}  // namespace velmora
