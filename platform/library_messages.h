#pragma once

namespace velmora {

// Sends what libraries print on the C stream `stderr` nowhere: the speech
// engine prints its allocation failures there, and the tool writes nothing
// to standard error. Descriptor 2 itself is left alone, so what writes to it
// directly (a sanitizer's report) still gets through. Needs no descriptor;
// when even this cannot be set up, the stream stays as it was.
void silenceLibraryMessages();

}  // namespace velmora
