#include <pocketsphinx.h>

#include <cstdlib>

// Stands in for the engine's own function in the exiting-engine test program
// only: it ends the process as the engine does on a fatal error (E_FATAL
// calls exit), on the thread that decodes.
int ps_process_raw(ps_decoder_t*, int16 const*, size_t, int, int) { std::exit(EXIT_FAILURE); }
