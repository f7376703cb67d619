/*
 * Builds a seccomp rule set in user space through libseccomp, allowing by default, and hands it to
 * the kernel in one step at the end. The helpers each add to the same context and return whether
 * libseccomp accepted the change; filterSystemCalls() chains them, so the first refusal stops the
 * build and nothing is loaded. Releasing the context afterwards does not lift a loaded filter.
 */
#include "platform/confinement/system_call_filter.h"

#include <cerrno>
#include <cstdint>
#include <initializer_list>

#include <sched.h>
#include <seccomp.h>
#include <sys/socket.h>

namespace velmora {

namespace {

constexpr std::uint64_t namespaceFlags[] = {CLONE_NEWNS,  CLONE_NEWCGROUP, CLONE_NEWUTS, CLONE_NEWIPC,
                                            CLONE_NEWUSER, CLONE_NEWPID,   CLONE_NEWNET, CLONE_NEWTIME};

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

    bool fail(int call, int error) { return seccomp_rule_add(context_, SCMP_ACT_ERRNO(error), call, 0) == 0; }

    bool set(scmp_filter_attr attribute, std::uint32_t value) {
        return seccomp_attr_set(context_, attribute, value) == 0;
    }

    bool load() { return seccomp_load(context_) == 0; }

private:
    scmp_filter_ctx context_;
};

}  // namespace

bool filterSystemCalls() {
    Filter filter;
    if (!filter.made()) return false;
    // Attributes act when the filter is loaded, so they have to be set before load().
    bool built = filter.set(SCMP_FLTATR_CTL_NNP, 1) && filter.set(SCMP_FLTATR_CTL_TSYNC, 1) &&
                 filter.set(SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_ERRNO(EPERM)) &&
                 filter.denyUnless(SCMP_SYS(socket), AF_UNIX) && filter.denyUnless(SCMP_SYS(socketpair), AF_UNIX) &&
                 filter.deny({"io_uring_setup", "io_uring_enter", "io_uring_register", "execve", "execveat", "ptrace",
                              "process_vm_readv", "process_vm_writev", "mount", "umount2", "pivot_root", "move_mount",
                              "open_tree", "fsopen", "fsconfig", "fsmount", "fspick", "mount_setattr", "unshare",
                              "setns"}) &&
                 filter.fail(SCMP_SYS(clone3), ENOSYS);
    // Once `built` is false, no further rule is added.
    for (const std::uint64_t flag : namespaceFlags) built = built && filter.denyFlag(SCMP_SYS(clone), flag);
    return built && filter.load();
}

}  // namespace velmora
