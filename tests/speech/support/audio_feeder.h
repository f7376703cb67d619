#pragma once

#include <cstddef>

#include "platform/recognition_request.h"
#include "tests/speech/support/microphone_audio.h"

namespace velmora::testing {

enum class Pace { asFastAsPossible, realTime };

// Appends frames [firstFrame, endFrame) of `audio` in buffers of 1024 frames,
// as a microphone tap delivers them; endFrame past the end means all.
void feed(AudioSink& sink, const MicrophoneAudio& audio, Pace pace = Pace::asFastAsPossible,
          std::size_t firstFrame = 0, std::size_t endFrame = static_cast<std::size_t>(-1));

}  // namespace velmora::testing
