#pragma once

namespace velmora {

// Whether the kernel offers seccomp filters at all.
bool systemCallFilterOffered();

// Installs a seccomp filter on every thread of the process (thread
// synchronisation), so that from then on no thread can:
// - open a socket of any family but AF_UNIX, or set up io_uring (whose
//   requests would open sockets unseen by the filter);
// - execute a program (execve, execveat);
// - read or write another process (ptrace, process_vm_readv/writev), or
//   change its limits, priority, scheduling, CPU affinity or I/O priority
//   (prlimit64 setting a limit, setpriority, sched_set*, ioprio_set name a
//   process: only 0, the caller, passes);
// - type into a terminal (ioctl TIOCSTI, TIOCLINUX);
// - use the kernel's keyrings (keyctl, add_key, request_key);
// - change a file's mode, owner, times or extended attributes, or watch
//   files (inotify, fanotify);
// - mount, change its root, or enter or make namespaces (unshare, setns,
//   clone with a CLONE_NEW* flag);
// - load BPF programs, open performance counters, set the host or domain
//   name, turn accounting or swap on or off, reboot, or load modules or
//   kernels.
// A denied call fails with EPERM and the process goes on; clone3, whose
// flags a filter cannot see, fails with ENOSYS, on which the C library
// falls back to clone. Calls of another architecture's ABI fail with EPERM.
// Sets no_new_privs first (on every thread, with the filter). False when
// the filter could not be installed.
bool filterSystemCalls();

// A second filter, on every thread, for once the process holds every
// connection it will ever use: from then on socket, socketpair, connect,
// bind, listen, accept and accept4 fail with EPERM, so no thread can reach
// another path-named socket (a session bus, a listener that would pass a
// descriptor back). False when it could not be installed.
bool refuseNewConnections();

}  // namespace velmora
