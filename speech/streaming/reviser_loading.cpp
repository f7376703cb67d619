/*
 * Starts loading a second decoder when the room first turns loud, then serves as the transcriber's
 * reviser, passing each decode to that decoder or, when the load gave none, to the first one.
 */
#include "speech/streaming/reviser_loading.h"

#include <cassert>
#include <system_error>

namespace velmora {

void ReviserLoading::update(StreamingTranscriber& transcriber) {
    assert(std::this_thread::get_id() == thread_);
    if (!load_ || !transcriber.roomIsLoud()) return;
    // Emptying `load_` makes this a single attempt: later calls return above, even when no thread
    // could be started.
    auto load = std::move(load_);
    load_ = nullptr;
    try {
        loading_ = std::async(std::launch::async, [load = std::move(load)]() -> std::unique_ptr<SegmentDecoder> {
            try {
                return load();
            } catch (const std::exception&) {
                return nullptr;
            }
        });
    } catch (const std::system_error&) {
        return;  // no thread for it: the decoder goes on alone
    }
    transcriber.reviseEndedSpeechWith(this);
}

std::optional<std::string> ReviserLoading::decode(std::span<const float> samples) {
    assert(std::this_thread::get_id() == thread_);
    // get() blocks until the load ends and leaves the future invalid, so only the first decode
    // waits.
    if (loading_.valid()) reviser_ = loading_.get();
    return reviser_ ? reviser_->decode(samples) : decoder_.decode(samples);
}

std::vector<HeardWord> ReviserLoading::lastHeardWords() const {
    assert(std::this_thread::get_id() == thread_);
    return reviser_ ? reviser_->lastHeardWords() : decoder_.lastHeardWords();
}

}  // namespace velmora
