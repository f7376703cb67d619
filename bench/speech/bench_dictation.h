#pragma once

#include <string>

#include "dictation/ports/speech_recognizer.h"
#include "tests/speech/support/microphone_audio.h"

namespace velmora::bench {

// How a recording is handed to a dictation.
struct Delivery {
    double speed = 0;        // 1: as a live microphone delivers it; 0: all at once
    double level = 1;        // gain on every sample (clipped at full scale)
    double pauseSeconds = 0; // silence after the speech, before the audio ends
};

struct DictationOutcome {
    bool finished = false;    // a final result came, no error
    std::string transcript;
    // The process's, from the task's start to the final result, less the
    // model load's: the task's thread and any the engine runs inference on.
    double cpuSeconds = 0;
    double endToFinalSeconds = 0; // end of audio to the final result
};

// One dictation as the tool runs it, partial results on. `loadCpuSeconds`
// (the model load's CPU time) is taken off the process's CPU time; the
// caller's thread only hands the audio over.
DictationOutcome dictate(SpeechRecognizer& recognizer, const testing::MicrophoneAudio& audio, const Delivery& delivery,
                         double loadCpuSeconds);

}  // namespace velmora::bench
