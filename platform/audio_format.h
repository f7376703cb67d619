#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// A capture format: interleaved 32-bit float samples.
struct AudioFormat {
    double sampleRate = 0;
    std::uint32_t channelCount = 0;
};

// One captured buffer, valid only during the call that hands it over.
struct AudioBuffer {
    const float* samples = nullptr;  // frameLength * format.channelCount values
    std::uint32_t frameLength = 0;
    AudioFormat format;
};

// Where an input tap delivers audio, called on the audio thread.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void append(const AudioBuffer& buffer) = 0;
    // Capture ended for good (device unplugged, server gone).
    virtual void captureFailed(const std::string& description) = 0;
};

}  // namespace velmora
