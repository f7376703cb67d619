#pragma once

#include <cstdint>

namespace velmora {

// Sends what libraries print nowhere, and counts it: on the C stream
// `stderr` (the speech engines print their allocation failures there, and
// sherpa-onnx its errors) and on `std::cerr` and `std::clog` (ONNX Runtime).
// The tool writes nothing to standard error, and an engine call that printed
// can be told from one that worked: sherpa-onnx reports a failed decode by
// printing and returning empty text. Descriptor 2 itself is left alone, so
// what writes to it directly (a sanitizer's report) still gets through.
// Needs no descriptor; when even this cannot be set up, the C stream stays
// as it was. Call on the main thread before other threads start; later calls
// do nothing.
void silenceLibraryMessages();

// Whether the messages are silenced; the engines' loaders assert it.
bool libraryMessagesSilenced();

// How many writes libraries made since the messages were silenced.
std::uint64_t libraryMessagesWritten();

}  // namespace velmora
