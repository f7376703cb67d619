#include "platform/system/signal_source.h"

#include <asio/signal_set.hpp>

namespace velmora {

struct SignalSource::State {
    State(asio::io_context& context, int signal, Work handler) : signals(context, signal), handler(std::move(handler)) {}
    asio::signal_set signals;
    Work handler;
};

void SignalSource::awaitNext(const std::shared_ptr<State>& state) {
    state->signals.async_wait([state](const std::error_code& error, int) {
        if (error) return;
        awaitNext(state);
        state->handler();
    });
}

// The signal is held back (held_stop_signals.h) until the source is in place,
// so the default action never ends the process. It is not set to be ignored
// on the way: that would discard an arrival still held back.
SignalSource::SignalSource(AsioMainQueue& queue, int signal, Work handler)
    : state_(std::make_shared<State>(queue.context(), signal, std::move(handler))) {
    awaitNext(state_);
}

SignalSource::~SignalSource() = default;

}  // namespace velmora
