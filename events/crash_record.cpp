#include "events/crash_record.h"

#include <csignal>
#include <string>

#include <sys/syscall.h>
#include <unistd.h>

#include "events/emit.h"
#include "events/records.h"

namespace velmora {

namespace {

constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Built before any crash: the handler may not allocate.
const std::string* crashLine = nullptr;
alignas(16) char alternateStack[64 * 1024];

void onCrash(int) {
    if (claimTerminalRecord() && !outputLineUnderWay()) {
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, crashLine->data(), crashLine->size());
    }
    // Straight to the kernel: the program's own _exit may be an engine trap's.
    ::syscall(SYS_exit_group, 1);
}

}  // namespace

void writeRecordOnCrash() {
    static const std::string line = [] {
        std::string text = "{\"type\":\"error\",\"code\":\"";
        text += codes::recognitionFailed;
        text += "\",\"message\":\"";
        text += messages::recognitionStopped;
        return text + "\"}\n";
    }();
    crashLine = &line;
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    // Without it a fault is still handled, on the thread's own stack.
    [[maybe_unused]] const int onStack = ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onCrash;
    action.sa_flags = SA_ONSTACK;
    sigfillset(&action.sa_mask);
    for (const int signal : crashSignals) {
        [[maybe_unused]] const int installed = ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace velmora
