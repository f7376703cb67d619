#pragma once

#include <sys/types.h>

namespace velmora::bench {

// The process's CPU time so far, user and system, in seconds, from /proc.
double cpuSecondsOf(pid_t pid);

}  // namespace velmora::bench
