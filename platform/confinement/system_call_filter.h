#pragma once

namespace velmora {

// Installs a seccomp filter on every thread of the process (thread
// synchronisation), so that from then on no thread can:
// - open a socket of any family but AF_UNIX, or set up io_uring (whose
//   requests would open sockets unseen by the filter);
// - execute a program (execve, execveat);
// - read or write another process (ptrace, process_vm_readv/writev);
// - mount, or enter or make namespaces (unshare, setns, clone with a
//   CLONE_NEW* flag).
// A denied call fails with EPERM and the process goes on; clone3, whose
// flags a filter cannot see, fails with ENOSYS, on which the C library
// falls back to clone. Calls of another architecture's ABI fail with EPERM.
// Sets no_new_privs first (on every thread, with the filter). False when
// the filter could not be installed.
bool filterSystemCalls();

}  // namespace velmora
