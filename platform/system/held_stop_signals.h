#pragma once

namespace velmora {

// SIGTERM, SIGINT and SIGHUP, the stop signals, are held back (blocked) from
// the program's first instruction, before any library initialises: a host
// that stops the tool right after starting it must not kill it before its
// stop triggers are in place. (The launcher holds them even earlier, before this program is
// loaded at all.) A signal that arrives meanwhile waits and is delivered on
// release. Threads started before the release keep the signals blocked, so
// they reach the main thread only.
//
// Releases the hold, unblocking the signals: once the stop triggers are in
// place, or at once where the signals keep their default action.
void releaseStopSignals();

}  // namespace velmora
