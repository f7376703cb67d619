#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio_format.h"

namespace velmora {

// The answer of one of the engine's asynchronous steps: nothing when it
// worked, else the audio system's own description of what went wrong.
// Called once, on any thread, possibly before the step's call returns.
using AudioCompletion = std::function<void(std::optional<std::string> error)>;

class InputNode {
public:
    virtual ~InputNode() = default;
    // The microphone's own format, as `prepare` found it; a sample rate not
    // above 0 or no channel means there is no usable input.
    virtual AudioFormat outputFormatForBus(int bus) = 0;
    // While the engine runs, `tap` gets every captured buffer, regrouped to
    // `bufferSize` frames, on the audio thread. The node keeps `tap` alive.
    virtual void installTap(int bus, std::uint32_t bufferSize, AudioFormat format, std::shared_ptr<AudioSink> tap) = 0;
    virtual void removeTap(int bus) = 0;
};

// Microphone capture. Nothing here waits for the audio system: its answers
// come through completions, so the caller's thread is never held up.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    // The same node on every call.
    virtual InputNode& inputNode() = 0;
    // Reaches the audio system and learns the microphone's format, which the
    // input node reports from then on. No microphone is no error here (the
    // node then reports no usable format); an audio system that does not
    // answer in time is.
    virtual void prepare(AudioCompletion done) = 0;
    // Starts capture; `done` tells whether it runs. A stop before the answer
    // drops the answer.
    virtual void start(AudioCompletion done) = 0;
    virtual bool isRunning() const = 0;
    virtual void stop() = 0;
};

}  // namespace velmora
