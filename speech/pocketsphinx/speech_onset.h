#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// The audio to decode an utterance from once its speech has been heard, so
// the same speech is cut into the same 10 ms frames, and preceded by as much
// quiet, however the capture's buffers fell against it: `leadSamples` before
// the speech's onset (the loudest sample soon after the first that stands out
// from the quiet), then the rest. `samples` holds the quiet lead-in and the
// first speech; when it holds less quiet than that, the missing part is the
// quiet's steady level, as if the capture had begun earlier.
std::vector<std::int16_t> fromSpeechOnset(std::span<const std::int16_t> samples, std::size_t leadSamples);

}  // namespace velmora
