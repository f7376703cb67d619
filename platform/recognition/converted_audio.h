#pragma once

#include <vector>

#include "platform/audio/audio_converter.h"
#include "platform/recognition/recognition_worker.h"

namespace velmora {

// The request's audio as an engine decodes it: taken on the task's worker
// thread and converted to 16 kHz mono `Sample`s. A capture failure or a
// format that cannot be converted is reported through the context.
template <typename Sample>
class ConvertedAudio {
public:
    explicit ConvertedAudio(RecognitionContext& context) : context_(context) {}

    // Blocks for the next audio and puts it, converted, into `out`. False
    // when the work must stop: interrupted, or a failure was reported.
    bool take(std::vector<Sample>& out);
    // The audio taken last was the end of it.
    bool ended() const { return taken_.ended; }
    // Seconds of captured audio taken so far.
    double secondsTaken() const { return secondsTaken_; }

private:
    RecognitionContext& context_;
    AudioConverter converter_;
    RecognitionRequest::Audio taken_;
    double secondsTaken_ = 0;
};

}  // namespace velmora
