#pragma once

#include <cstddef>

#include "dictation/ports/audio_format.h"
#include "tests/speech/support/microphone_audio.h"

namespace velmora::testing {

// How fast audio is handed over: 1 is as a live microphone delivers it, 2
// twice as fast, 0 all at once.
constexpr double allAtOnce = 0;

// Appends frames [firstFrame, endFrame) of `audio` in fragments of 1024 frames,
// as a microphone hands them over; endFrame past the end means all.
void feed(AudioSink& sink, const MicrophoneAudio& audio, double speed = allAtOnce, std::size_t firstFrame = 0,
          std::size_t endFrame = static_cast<std::size_t>(-1));

}  // namespace velmora::testing
