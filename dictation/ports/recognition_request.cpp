/*
 * Hands audio from the capturing thread to a consuming one through a buffer guarded by one mutex.
 * Appending copies fragments in, and take removes the oldest samples, blocking while there is
 * nothing to report. An end or a failure is held back until the buffer is drained, whereas an
 * interrupt takes effect at once and leaves the samples behind.
 */
#include "dictation/ports/recognition_request.h"

namespace velmora {

void RecognitionRequest::append(const AudioFragment& fragment) {
    const std::size_t count = std::size_t{fragment.frames} * fragment.format.channelCount;
    {
        std::lock_guard lock(mutex_);
        if (ended_ || interrupted_) return;
        const double backlogLimit = fragment.format.sampleRate * fragment.format.channelCount * maxBacklog.count();
        // A fragment that would pass the limit is dropped whole and adds nothing to
        // secondsAppended_; at 16000 Hz mono the limit is 960000 samples.
        if (static_cast<double>(pending_.size() + count) > backlogLimit) return;
        format_ = fragment.format;
        pending_.insert(pending_.end(), fragment.samples, fragment.samples + count);
        if (fragment.format.sampleRate > 0) secondsAppended_ += fragment.frames / fragment.format.sampleRate;
    }
    changed_.notify_one();
}

void RecognitionRequest::captureFailed(const std::string& description) {
    {
        std::lock_guard lock(mutex_);
        // The first failure is kept; one reported after endAudio is ignored.
        if (ended_ || failure_) return;
        failure_ = description;
    }
    changed_.notify_one();
}

void RecognitionRequest::endAudio() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    changed_.notify_one();
}

bool RecognitionRequest::audioEnded() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

double RecognitionRequest::secondsAppended() const {
    std::lock_guard lock(mutex_);
    return secondsAppended_;
}

bool RecognitionRequest::take(Audio& into) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return interrupted_ || ended_ || failure_ || !pending_.empty(); });
    if (interrupted_) return false;
    // Rounds down to whole frames before multiplying by the channels, so the cut falls between
    // frames: 44100 Hz stereo gives 22050 frames, 44100 samples.
    const auto most = static_cast<std::size_t>(format_.sampleRate * maxTake.count() / 1000) * format_.channelCount;
    // Emptied before the swap, so pending_ gets back an empty buffer with its capacity.
    into.samples.clear();
    if (pending_.size() <= most) {
        into.samples.swap(pending_);
        // A buffer that grew with a backlog goes back once the backlog is gone.
        if (into.samples.capacity() > 2 * most) into.samples.shrink_to_fit();
    } else {
        into.samples.assign(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(most));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(most));
    }
    into.format = format_;
    into.ended = ended_ && pending_.empty();
    into.failure = pending_.empty() ? failure_ : std::nullopt;
    return true;
}

void RecognitionRequest::interrupt() {
    {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
    }
    changed_.notify_all();
}

}  // namespace velmora
