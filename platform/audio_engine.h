#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio_format.h"

namespace velmora {

class InputNode {
public:
    virtual ~InputNode() = default;
    // The microphone's own format; a sample rate not above 0 or no channel
    // means there is no usable input.
    virtual AudioFormat outputFormatForBus(int bus) = 0;
    // While the engine runs, `tap` gets every captured buffer, regrouped to
    // `bufferSize` frames, on the audio thread. The node keeps `tap` alive.
    virtual void installTap(int bus, std::uint32_t bufferSize, AudioFormat format, std::shared_ptr<AudioSink> tap) = 0;
    virtual void removeTap(int bus) = 0;
};

class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    // The same node on every call.
    virtual InputNode& inputNode() = 0;
    virtual void prepare() = 0;
    // Starts capture. Returns the audio system's description of the error
    // when it does not start, nothing when it runs.
    virtual std::optional<std::string> start() = 0;
    virtual bool isRunning() const = 0;
    virtual void stop() = 0;
};

}  // namespace velmora
