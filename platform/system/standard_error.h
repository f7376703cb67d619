#pragma once

namespace velmora {

// Points descriptor 2 at /dev/null, so that nothing any library writes there
// (ONNX Runtime's cpuinfo, a library's direct write) reaches the host. Under
// a sanitizer its reports go to a copy of the original descriptor instead, so
// that a test still sees them. When /dev/null cannot be opened (no descriptor
// left) descriptor 2 is left as it was: closing it would let the next opened
// file take its number. Call first in main, before any other thread starts.
void discardStandardError();

}  // namespace velmora
