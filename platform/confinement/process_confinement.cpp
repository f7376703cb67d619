/*
 * Sets no_new_privs, then the seccomp filter, then Landlock, and records each outcome for holds()
 * to judge.
 */
#include "platform/confinement/process_confinement.h"

#include <sys/prctl.h>

#include "platform/confinement/system_call_filter.h"

namespace velmora {

ProcessConfinement confineProcess(const ConfinementPolicy& policy) {
    ProcessConfinement confinement;
    confinement.systemCallsOffered = systemCallFilterOffered();
    // Landlock needs it even where seccomp is missing.
    confinement.noNewPrivileges = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
    if (!confinement.noNewPrivileges) return confinement;
    confinement.systemCalls = filterSystemCalls();
    // Landlock is applied even when the filter failed; holds() weighs the two results separately.
    confinement.fileSystem = restrictFileSystem(policy);
    return confinement;
}

}  // namespace velmora
