#include "platform/engine_exit_trap.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace velmora {

namespace {

// Trivially destructible, so it is still there when the handler runs.
thread_local const std::function<void()>* currentReport = nullptr;

void parkTrappedThread() {
    const auto* report = currentReport;
    if (report == nullptr) return;
    currentReport = nullptr;
    (*report)();
    for (;;) ::pause();
}

std::once_flag handlerRegistered;

}  // namespace

EngineExitTrap::EngineExitTrap(std::function<void()> report) : report_(std::move(report)) {
    // atexit fails only when out of memory; an engine exit then ends the
    // process as it would without the trap.
    std::call_once(handlerRegistered, [] { [[maybe_unused]] const int ignored = std::atexit(parkTrappedThread); });
    currentReport = &report_;
}

EngineExitTrap::~EngineExitTrap() { currentReport = nullptr; }

}  // namespace velmora
