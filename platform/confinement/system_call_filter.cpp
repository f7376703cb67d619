#include "platform/confinement/system_call_filter.h"

#include <cerrno>
#include <cstdint>
#include <initializer_list>

#include <linux/seccomp.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr std::uint64_t namespaceFlags[] = {CLONE_NEWNS,  CLONE_NEWCGROUP, CLONE_NEWUTS, CLONE_NEWIPC,
                                            CLONE_NEWUSER, CLONE_NEWPID,   CLONE_NEWNET, CLONE_NEWTIME};

// ioctl's request is an unsigned int: the kernel ignores the register's
// upper half, so only the lower one is compared.
constexpr std::uint64_t ioctlRequestBits = 0xffffffffULL;
constexpr int ioprioWhoProcess = 1;

// Owns the libseccomp context.
class Filter {
public:
    Filter() : context_(seccomp_init(SCMP_ACT_ALLOW)) {}
    ~Filter() {
        if (context_ != nullptr) seccomp_release(context_);
    }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    bool made() const { return context_ != nullptr; }

    bool deny(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const int call = seccomp_syscall_resolve_name(name);
            // A call this libseccomp does not know of cannot be made through it either.
            if (call == __NR_SCMP_ERROR) continue;
            if (seccomp_rule_add(context_, SCMP_ACT_ERRNO(EPERM), call, 0) != 0) return false;
        }
        return true;
    }

    // The whole register is compared: a family with bits set above its 32
    // is refused too.
    bool denyUnless(int call, std::uint32_t family) {
        // Argument 0 is the family. With AF_UNIX (1) given, a call with AF_INET (2) differs,
        // matches and is denied; a call with 1 matches no rule and is allowed.
        const scmp_arg_cmp otherFamily{0, SCMP_CMP_NE, family, 0};
        return seccomp_rule_add_array(context_, SCMP_ACT_ERRNO(EPERM), call, 1, &otherFamily) == 0;
    }

    // Matches when the flag is set in argument 0, whatever other bits are there. Flags need a rule
    // each: one mask of them all would match only a call that sets every one.
    bool denyFlag(int call, std::uint64_t flag) {
        return seccomp_rule_add(context_, SCMP_ACT_ERRNO(EPERM), call, 1, SCMP_A0_64(SCMP_CMP_MASKED_EQ, flag, flag)) ==
               0;
    }

    bool denyIoctl(std::uint64_t request) {
        return seccomp_rule_add(context_, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(ioctl), 1,
                                SCMP_A1_64(SCMP_CMP_MASKED_EQ, ioctlRequestBits, request)) == 0;
    }

    // Denies `call` unless its argument `index` is `value`, compared as the
    // whole register.
    bool denyUnlessArgument(int call, unsigned index, std::uint64_t value) {
        const scmp_arg_cmp other{index, SCMP_CMP_NE, value, 0};
        return seccomp_rule_add_array(context_, SCMP_ACT_ERRNO(EPERM), call, 1, &other) == 0;
    }

    // Denies prlimit64 on another process when it sets a limit; reading one
    // (the C library reads its own stack limit so) stays allowed.
    bool denySettingOthersLimits() {
        const scmp_arg_cmp setting[] = {{0, SCMP_CMP_NE, 0, 0}, {2, SCMP_CMP_NE, 0, 0}};
        return seccomp_rule_add_array(context_, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(prlimit64), 2, setting) == 0;
    }

    bool fail(int call, int error) { return seccomp_rule_add(context_, SCMP_ACT_ERRNO(error), call, 0) == 0; }

    bool set(scmp_filter_attr attribute, std::uint32_t value) {
        return seccomp_attr_set(context_, attribute, value) == 0;
    }

    // Every thread, or none.
    bool load() {
        return set(SCMP_FLTATR_CTL_NNP, 1) && set(SCMP_FLTATR_CTL_TSYNC, 1) &&
               set(SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_ERRNO(EPERM)) && seccomp_load(context_) == 0;
    }

private:
    scmp_filter_ctx context_;
};

// The calls name their target as a process id, where 0 is the caller
// (libseccomp compares an argument once per rule, so the caller's own id is
// refused with the others: the C library and the tool's libraries pass 0).
// setpriority and ioprio_set name a process, a group or a user: only a
// process passes.
bool denyProcessControlOfOthers(Filter& filter) {
    bool built = filter.denySettingOthersLimits();
    for (const int call : {SCMP_SYS(sched_setaffinity), SCMP_SYS(sched_setscheduler), SCMP_SYS(sched_setparam),
                           SCMP_SYS(sched_setattr)}) {
        built = built && filter.denyUnlessArgument(call, 0, 0);
    }
    return built && filter.denyUnlessArgument(SCMP_SYS(setpriority), 0, PRIO_PROCESS) &&
           filter.denyUnlessArgument(SCMP_SYS(setpriority), 1, 0) &&
           filter.denyUnlessArgument(SCMP_SYS(ioprio_set), 0, ioprioWhoProcess) &&
           filter.denyUnlessArgument(SCMP_SYS(ioprio_set), 1, 0);
}

}  // namespace

bool systemCallFilterOffered() {
    const std::uint32_t action = SECCOMP_RET_ERRNO;
    // Without filters the kernel knows no such call, or no such operation.
    return ::syscall(SYS_seccomp, SECCOMP_GET_ACTION_AVAIL, 0, &action) == 0 || (errno != ENOSYS && errno != EINVAL);
}

bool filterSystemCalls() {
    Filter filter;
    if (!filter.made()) return false;
    bool built = filter.denyUnless(SCMP_SYS(socket), AF_UNIX) && filter.denyUnless(SCMP_SYS(socketpair), AF_UNIX) &&
                 filter.deny({"io_uring_setup", "io_uring_enter", "io_uring_register", "execve", "execveat", "ptrace",
                              "process_vm_readv", "process_vm_writev", "pidfd_getfd", "kcmp", "mount", "umount2",
                              "pivot_root", "move_mount", "open_tree", "fsopen", "fsconfig", "fsmount", "fspick",
                              "mount_setattr", "unshare", "setns", "chroot"}) &&
                 filter.deny({"keyctl", "add_key", "request_key"}) &&
                 filter.deny({"chmod", "fchmod", "fchmodat", "fchmodat2", "chown", "fchown", "lchown", "fchownat",
                              "utime", "utimes", "futimesat", "utimensat", "setxattr", "lsetxattr", "fsetxattr",
                              "setxattrat", "removexattr", "lremovexattr", "fremovexattr", "removexattrat"}) &&
                 filter.deny({"inotify_init", "inotify_init1", "inotify_add_watch", "fanotify_init", "fanotify_mark"}) &&
                 filter.deny({"bpf", "perf_event_open", "sethostname", "setdomainname", "acct", "swapon", "swapoff",
                              "reboot", "init_module", "finit_module", "delete_module", "kexec_load",
                              "kexec_file_load"}) &&
                 filter.denyIoctl(TIOCSTI) && filter.denyIoctl(TIOCLINUX) && denyProcessControlOfOthers(filter) &&
                 filter.fail(SCMP_SYS(clone3), ENOSYS);
    for (const std::uint64_t flag : namespaceFlags) built = built && filter.denyFlag(SCMP_SYS(clone), flag);
    return built && filter.load();
}

bool refuseNewConnections() {
    Filter filter;
    return filter.made() &&
           filter.deny({"socket", "socketpair", "connect", "bind", "listen", "accept", "accept4"}) && filter.load();
}

}  // namespace velmora
