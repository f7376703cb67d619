/*
 * Collects what a capture delivers under one mutex, so the audio thread can add while a test
 * thread waits or copies. Each delivery changes the recording first and then wakes the waiters,
 * who check their condition again.
 */
#include "tests/platform/audio/recording_sink.h"

#include <chrono>

namespace velmora::testing {

void RecordingSink::append(const AudioFragment& fragment) {
    {
        std::lock_guard lock(mutex_);
        recording_.samples.insert(recording_.samples.end(), fragment.samples,
                                  fragment.samples + std::size_t{fragment.frames} * fragment.format.channelCount);
        recording_.fragmentFrames.push_back(fragment.frames);
        recording_.formats.push_back(fragment.format);
        recording_.threads.insert(std::this_thread::get_id());
    }
    changed_.notify_all();
}

void RecordingSink::captureFailed(const std::string& description) {
    {
        std::lock_guard lock(mutex_);
        recording_.failures.push_back(description);
        recording_.threads.insert(std::this_thread::get_id());
    }
    changed_.notify_all();
}

bool RecordingSink::waitUntil(const std::function<bool(const CapturedAudio&)>& done) {
    std::unique_lock lock(mutex_);
    // The condition runs with the mutex held, so it must use the recording it is given; calling
    // recording() from it would deadlock.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return done(recording_); });
}

CapturedAudio RecordingSink::recording() const {
    std::lock_guard lock(mutex_);
    return recording_;
}

}  // namespace velmora::testing
