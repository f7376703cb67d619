#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

// Where to decode an utterance from once its speech has been heard, so the
// same speech is cut into the same 10 ms frames however the capture's
// buffers fell against it: a whole number of frame shifts (at most
// `leadFrames`) before the speech's onset, the loudest sample soon after the
// first that stands out from the quiet before it. `samples` holds the quiet lead-in and the first speech;
// the result is an offset into it.
std::size_t speechAlignedStart(std::span<const std::int16_t> samples, std::size_t frameShift, std::size_t leadFrames);

}  // namespace velmora
