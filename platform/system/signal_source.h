#pragma once

#include <memory>

#include "platform/system/asio_main_queue.h"

namespace velmora {

// Reports each arrival of one signal by running a handler on the main queue,
// never in the signal-delivery context. The signal no longer ends the process;
// no other signal's disposition changes. Lives as long as the process. An
// arrival before the source exists must be held back by the caller (blocked);
// it is reported once released.
class SignalSource {
public:
    SignalSource(AsioMainQueue& queue, int signal, Work handler);
    ~SignalSource();

private:
    struct State;
    static void awaitNext(const std::shared_ptr<State>& state);
    std::shared_ptr<State> state_;
};

}  // namespace velmora
