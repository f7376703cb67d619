#pragma once

#include "platform/confinement/confinement_policy.h"

namespace velmora {

// What Landlock enforces after restrictFileSystem().
struct FileSystemConfinement {
    int abi = 0;               // 0: the kernel offers no Landlock
    bool files = false;        // reads only below the policy's paths, no writes
    bool network = false;      // no TCP bind or connect (ABI 4)
    bool scoped = false;       // no signals or abstract sockets out of the process (ABI 6)
    bool everyThread = false;  // threads that were already running are confined too
};

// Confines every thread of the process with Landlock, as far as the kernel's
// ABI allows; on a kernel without Landlock it does nothing. The calling
// thread must have no_new_privs set. Landlock only restricts the calling
// thread and its future children: threads already running restrict
// themselves in a handler of SIGRTMIN, which stays installed for good, since
// a thread that blocked the signal may take it later.
FileSystemConfinement restrictFileSystem(const ConfinementPolicy& policy);

}  // namespace velmora
