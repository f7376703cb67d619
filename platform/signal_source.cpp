#include "platform/signal_source.h"

#include <csignal>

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

SignalSource::SignalSource(AsioMainQueue& queue, int signal, Work handler) {
    // Ignored first, so the default action cannot end the process before the
    // handler that wakes the queue is in place.
    std::signal(signal, SIG_IGN);
    state_ = std::make_shared<State>(queue.context(), signal, std::move(handler));
    awaitNext(state_);
}

SignalSource::~SignalSource() = default;

}  // namespace velmora
