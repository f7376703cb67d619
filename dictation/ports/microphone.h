#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dictation/ports/audio_format.h"

namespace velmora {

// The answer of a step that may fail: nothing when it worked, else the audio
// system's own description of what went wrong. Called once, on any thread,
// possibly before the step's call returns.
using AudioCompletion = std::function<void(std::optional<std::string> error)>;
// The answer of `open`: as above, and when it worked the format of the
// source found, or none when there is no source.
using MicrophoneOpened = std::function<void(std::optional<std::string> error, std::optional<AudioFormat> source)>;

// The error of `open` when the address space (a host's RLIMIT_AS) had no
// room for the connection: an exhausted limit, not the audio system's fault.
inline constexpr const char* addressSpaceExhausted = "too little address space for the audio connection";

// Microphone capture. Nothing here waits for the audio system: its answers
// come through completions, so the caller's thread is never held up.
class Microphone {
public:
    virtual ~Microphone() = default;
    // Reaches the audio system and finds the source and its format. No
    // source is no error here: the answer then has no format. An audio
    // system that does not answer in time is, and so
    // is a connection that failed for want of address space (RLIMIT_AS),
    // answered with `addressSpaceExhausted`.
    virtual void open(MicrophoneOpened done) = 0;
    // Starts capture after a successful `open`: each fragment the source
    // delivers goes to `sink` once, whole, on the audio thread, until `stop`.
    // `done` tells whether capture runs; a stop before the answer drops it.
    virtual void start(std::shared_ptr<AudioSink> sink, AudioCompletion done) = 0;
    virtual bool isRunning() const = 0;
    // Audio already captured reaches the sink before this returns; nothing
    // reaches it afterwards, and the microphone lets go of the sink.
    virtual void stop() = 0;
};

}  // namespace velmora
