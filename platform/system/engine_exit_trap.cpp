#include "platform/system/engine_exit_trap.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace velmora {

namespace {

// Address space held back while a trap stands, given up before its report:
// an engine that ends the process because memory ran out keeps all it took,
// so without it the report and the records after it (a few kilobytes on the
// other threads) could not be made either. PROT_NONE and never touched, it
// costs no memory, only its share of the address space.
constexpr std::size_t reserveBytes = 8 << 20;

// Trivially destructible, so they are still there when the handler runs.
thread_local const std::function<void()>* currentReport = nullptr;
thread_local void* currentReserve = nullptr;

void releaseReserve() {
    if (currentReserve == nullptr) return;
    // Fails only for an address range that is not mapped; this one is.
    [[maybe_unused]] const int result = ::munmap(currentReserve, reserveBytes);
    currentReserve = nullptr;
}

void parkTrappedThread() {
    const auto* report = currentReport;
    if (report == nullptr) return;
    currentReport = nullptr;
    releaseReserve();
    // Out of memory even so, the report may not get made; the thread parks
    // anyway.
    try {
        (*report)();
    } catch (...) {
    }
    for (;;) ::pause();
}

std::once_flag handlerRegistered;

}  // namespace

EngineExitTrap::EngineExitTrap(std::function<void()> report) : report_(std::move(report)) {
    // atexit fails only when out of memory; an engine exit then ends the
    // process as it would without the trap.
    std::call_once(handlerRegistered, [] { [[maybe_unused]] const int ignored = std::atexit(parkTrappedThread); });
    currentReport = &report_;
    // Without the address space for it there is no reserve: the report is
    // then made with what is left.
    void* reserve = ::mmap(nullptr, reserveBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    currentReserve = reserve == MAP_FAILED ? nullptr : reserve;
}

EngineExitTrap::~EngineExitTrap() {
    currentReport = nullptr;
    releaseReserve();
}

}  // namespace velmora

namespace {

// The definition these stand in front of: the C library's, or a sanitizer's
// (which reports leaks first, then calls the C library's). Looked up once, at
// start-up; without it the process ends by the system call itself.
using ExitFunction = void (*)(int);
const auto nextExit = reinterpret_cast<ExitFunction>(::dlsym(RTLD_NEXT, "_exit"));

}  // namespace

// sherpa-onnx ends the process with _Exit(-1) when it cannot read its token
// table, as when the address space runs out while the model loads, and ONNX
// Runtime calls _exit: no exit handler runs then. These definitions take the
// C library's place for every caller (the dynamic loader finds the program's
// own first); a trapped thread is parked as for exit(), any other ends the
// process as the C library would.
extern "C" void _exit(int status) {
    velmora::parkTrappedThread();
    if (nextExit != nullptr) nextExit(status);
    for (;;) ::syscall(SYS_exit_group, status);
}

extern "C" void _Exit(int status) { _exit(status); }
