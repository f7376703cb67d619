/*
 * Ends the process through `_exit`, so unflushed stdio buffers are lost.
 */
#include "platform/system/process_exit.h"

#include <unistd.h>

namespace velmora {

void exitProcess(int status) { _exit(status); }

}  // namespace velmora
