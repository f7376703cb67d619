#pragma once

#include <string>
#include <vector>

#include "dictation/ports/audio_format.h"
#include "tests/speech/support/microphone_audio.h"
#include "tests/speech/support/recordings.h"

namespace velmora::testing {

// A condition a recording is heard in, made from the clean recording by sox
// and the other recordings, the same bytes every time: sox runs in its
// repeatable mode (fixed seeds, no dither) and the babble's offsets come from
// a fixed seed.
struct RecordingCondition {
    enum class Kind {
        clean,
        whiteNoise,
        pinkNoise,
        babble,       // four other recordings mixed, each looped from a seeded offset
        reverberant,  // a room's reverberation
        telephone,    // 300–3400 Hz, through 8 kHz and back
        fast,         // the tempo 1.25 times, the pitch kept
    };
    std::string name;
    Kind kind = Kind::clean;
    // For the noises: the speech's active level over the noise's level.
    double signalToNoiseDecibels = 0;
    // A gain on every sample of the microphone's audio, clipped at full scale.
    double level = 1;
};

// Clean; white, pink and babble noise at 20, 10 and 5 dB; reverberant;
// telephone; quiet (×0.1); clipped (×4); fast.
std::vector<RecordingCondition> recordingConditions();
// One of them by its name; clean when no condition has that name.
RecordingCondition recordingCondition(const std::string& name);

// `recording` in `condition`, with `pauseSeconds` after its speech (in which
// the noise goes on and the room still sounds), as a microphone delivers it.
// `others` are the recordings babble is made from (the recording itself is
// never one of them). Empty samples when sox fails.
MicrophoneAudio inCondition(const Recording& recording, const RecordingCondition& condition, double pauseSeconds,
                            const std::vector<Recording>& others, AudioFormat format = {48000, 2});

// The same for 16 kHz mono `speech`; babble holds no recording named `speaker`.
MicrophoneAudio inCondition(std::vector<float> speech, const std::string& speaker, const RecordingCondition& condition,
                            double pauseSeconds, const std::vector<Recording>& others,
                            AudioFormat format = {48000, 2});

// The RMS of the 10 ms frames of 16 kHz `samples` that hold speech: those
// within 30 dB of the 90th percentile frame, so the quiet between words does
// not count.
double activeSpeechLevel(const std::vector<float>& samples);

}  // namespace velmora::testing
