#pragma once

#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "speech/streaming/segment_decoder.h"
#include "speech/streaming/streaming_transcriber.h"

namespace velmora {

// Loads a second decoder, one that hears better in a loud room; none when
// it cannot. Runs on a thread of its own.
using ReviserLoader = std::function<std::unique_ptr<SegmentDecoder>()>;

// The reviser, loaded the first time the room is loud, so that a quiet room
// neither waits for it nor holds its memory. The load runs on a thread of
// its own while the transcriber goes on; the first decode that needs it
// waits for it, so which decoder hears what depends on the audio alone.
// When it cannot be loaded, the decoder decodes in its place. Made and used
// on the transcriber's thread (asserted); the loading thread only runs the
// loader, whose decoder comes back through the future. Outlives the
// transcriber it serves.
class ReviserLoading final : public SegmentDecoder {
public:
    ReviserLoading(ReviserLoader load, SegmentDecoder& decoder) : load_(std::move(load)), decoder_(decoder) {}

    // Once the transcriber finds the room loud: starts the load and makes
    // this the transcriber's reviser.
    void update(StreamingTranscriber& transcriber);

    // With the reviser, once it is loaded.
    std::optional<std::string> decode(std::span<const float> samples) override;
    std::vector<HeardWord> lastHeardWords() const override;

private:
    ReviserLoader load_;
    SegmentDecoder& decoder_;
    std::thread::id thread_ = std::this_thread::get_id();
    std::future<std::unique_ptr<SegmentDecoder>> loading_;
    std::unique_ptr<SegmentDecoder> reviser_;
};

}  // namespace velmora
