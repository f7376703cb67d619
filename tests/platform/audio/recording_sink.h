#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dictation/ports/audio_format.h"

namespace velmora::testing {

// What a sink was handed so far.
struct CapturedAudio {
    std::vector<float> samples;
    std::vector<std::uint32_t> fragmentFrames;
    std::vector<AudioFormat> formats;
    std::set<std::thread::id> threads;
    std::vector<std::string> failures;
};

// A sink that keeps everything it gets.
class RecordingSink final : public AudioSink {
public:
    void append(const AudioFragment& fragment) override;
    void captureFailed(const std::string& description) override;

    // Waits until `done` holds for the recording; false when it does not
    // within a few seconds.
    bool waitUntil(const std::function<bool(const CapturedAudio&)>& done);
    CapturedAudio recording() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    CapturedAudio recording_;
};

}  // namespace velmora::testing
