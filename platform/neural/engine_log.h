#pragma once

#include <cstdint>

namespace velmora {

// sherpa-onnx and ONNX Runtime report errors by printing them, on stdio's
// stderr and on std::cerr, and carry on: a decode that fails returns empty
// text. Once this has run, what they print goes nowhere and is counted
// instead, so that nothing reaches standard error and an engine call that
// printed can be told from one that worked. Sanitizer reports, written to
// the descriptor directly, are not affected. Call on the main thread before
// any engine thread starts; later calls do nothing.
void captureEngineLog();

// How many writes the engines made since the capture began.
std::uint64_t engineLogWrites();

}  // namespace velmora
