#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "speech/recognition/audio_converter.h"
#include "speech/recognition/recognition_worker.h"

namespace velmora {

// The request's audio as an engine decodes it: taken on the task's worker
// thread, converted to 16 kHz mono `Sample`s and handed out in the engine's
// own window size, the one place the audio is cut for the engine. Audio
// captured before a capture failure is handed out, and the failure ends it
// like the end of audio; a format that cannot be converted is reported
// through the context.
template <typename Sample>
class ConvertedAudio {
public:
    ConvertedAudio(RecognitionContext& context, std::size_t windowSamples)
        : context_(context), windowSamples_(windowSamples) {}

    // Blocks for the next window and puts it into `window`: at most
    // `windowSamples` samples, fewer when the window ends what the request
    // had (so a stretch of audio is never held back for the next), none when
    // nothing came of it. False when the work must stop: interrupted, or a
    // failure was reported.
    bool take(std::vector<Sample>& window);
    // The window taken last was the end of the audio, or the last audio
    // before a capture failure.
    bool ended() const { return (taken_.ended || taken_.failure) && atNewest(); }
    // What the audio system said when capture failed, once the audio ended so.
    const std::optional<std::string>& captureFailure() const { return taken_.failure; }
    // The window taken last ended what the request had: no converted audio
    // waits behind it.
    bool atNewest() const { return handedOut_ == pending_.size(); }
    // Seconds of captured audio taken from the request so far.
    double secondsTaken() const { return secondsTaken_; }

private:
    // Takes the request's next audio and converts it into `pending_`.
    bool takeFromRequest();

    RecognitionContext& context_;
    const std::size_t windowSamples_;
    AudioConverter converter_;
    RecognitionRequest::Audio taken_;
    std::vector<Sample> pending_;  // the last take, converted; handed out up to `handedOut_`
    std::size_t handedOut_ = 0;
    double secondsTaken_ = 0;
};

}  // namespace velmora
