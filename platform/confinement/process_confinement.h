#pragma once

#include "platform/confinement/confinement_policy.h"
#include "platform/confinement/file_system_confinement.h"

namespace velmora {

// What confineProcess() put in place.
struct ProcessConfinement {
    bool noNewPrivileges = false;     // set on the calling thread
    bool systemCallsOffered = false;  // the kernel has seccomp filters
    bool systemCalls = false;         // the seccomp filter, and no_new_privs, on every thread
    FileSystemConfinement fileSystem;

    // Everything the kernel offers is in place: a kernel without seccomp or
    // Landlock goes without, but one whose set-up failed (no descriptor,
    // no memory) leaves the process unfit to run. A thread that never
    // answered the request to restrict itself (one that blocks the signal
    // for good) does not count against it.
    bool holds() const {
        return noNewPrivileges && (systemCalls || !systemCallsOffered) && (fileSystem.files || fileSystem.abi == 0);
    }
};

// Confines the whole process for the rest of its life: the system call
// filter, then Landlock with `policy`, as far as the kernel offers them. Call
// once, while the process is not yet reading outside input, and end the
// process when the result does not hold().
ProcessConfinement confineProcess(const ConfinementPolicy& policy);

}  // namespace velmora
