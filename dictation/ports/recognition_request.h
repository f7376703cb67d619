#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dictation/ports/audio_format.h"

namespace velmora {

// A recognition request fed with the microphone's fragments. The audio thread
// appends each fragment as it comes; the recognition task takes the audio on
// its own thread, converts it there and feeds its engine in whatever pieces
// that wants, so appending stays a copy into a reused buffer. Audio appended before a task
// exists is kept until the task takes it, up to `maxBacklog`: a recognizer that
// stops taking (stalled, or far slower than real time) loses the newest audio
// rather than making memory grow without end.
class RecognitionRequest final : public AudioSink {
public:
    static constexpr std::chrono::seconds maxBacklog{60};
    // At most this much audio goes out per take, so the consumer's buffers
    // stay small however far behind it is; the backlog waits here.
    static constexpr std::chrono::milliseconds maxTake{500};

    void setShouldReportPartialResults(bool value) { shouldReportPartialResults_ = value; }
    // The transcript's first letter and the pronoun "I" in upper case.
    // pocketsphinx writes neither case nor punctuation, so this is all it
    // can do; the neural engine writes both itself.
    void setCapitalises(bool value) { capitalises_ = value; }
    bool shouldReportPartialResults() const { return shouldReportPartialResults_; }
    bool capitalises() const { return capitalises_; }

    void append(const AudioFragment& fragment) override;
    void captureFailed(const std::string& description) override;
    // No more audio comes.
    void endAudio();
    bool audioEnded() const;
    // Seconds of audio appended so far, taken or not: a clock of the audio.
    double secondsAppended() const;

    // What the consumer gets from one take: the oldest samples not yet taken,
    // up to maxTake (interleaved, in `format`), and whether the audio has
    // ended or capture failed once those samples are used up.
    struct Audio {
        std::vector<float> samples;
        AudioFormat format;
        bool ended = false;
        std::optional<std::string> failure;
    };

    // Blocks until there is audio, the end of audio, a capture failure or an
    // interrupt. `into.samples` is swapped with the pending buffer, so the
    // caller's capacity is reused. Returns false when interrupted.
    bool take(Audio& into);
    // Wakes a blocked `take` and makes every later one return false at once.
    void interrupt();

private:
    bool shouldReportPartialResults_ = false;
    bool capitalises_ = false;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<float> pending_;
    AudioFormat format_;
    double secondsAppended_ = 0;
    bool ended_ = false;
    bool interrupted_ = false;
    std::optional<std::string> failure_;
};

}  // namespace velmora
