#pragma once

#include "platform/confinement/confinement_policy.h"
#include "platform/confinement/file_system_confinement.h"

namespace velmora {

// What confineProcess() put in place.
struct ProcessConfinement {
    bool systemCalls = false;  // the seccomp filter, and no_new_privs, on every thread
    FileSystemConfinement fileSystem;
};

// Confines the whole process for the rest of its life: the system call
// filter, then Landlock with `policy`. Best effort: what the kernel does not
// offer is left out, and the process goes on either way. Call once, while
// the process is not yet reading outside input.
ProcessConfinement confineProcess(const ConfinementPolicy& policy);

}  // namespace velmora
