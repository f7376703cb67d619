#include "platform/system/asio_main_queue.h"

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

namespace velmora {
namespace {

class AsioRepeatingTimer final : public RepeatingTimer {
public:
    AsioRepeatingTimer(asio::io_context& context, MonotonicDuration first, MonotonicDuration interval, Work tick)
        : state_(std::make_shared<State>(context, interval, std::move(tick))) {
        state_->timer.expires_after(first);
        arm(state_);
    }

    void cancel() override {
        state_->cancelled = true;
        state_->timer.cancel();
    }

private:
    struct State {
        State(asio::io_context& context, MonotonicDuration interval, Work tick)
            : timer(context), interval(interval), tick(std::move(tick)) {}
        asio::steady_timer timer;
        MonotonicDuration interval;
        Work tick;
        bool cancelled = false;
    };

    // The pending wait keeps the state alive, so a tick already queued when
    // the timer is cancelled still sees the flag.
    static void arm(const std::shared_ptr<State>& state) {
        state->timer.async_wait([state](const std::error_code&) {
            if (state->cancelled) return;
            // Deadlines follow the schedule, not the tick's own run time.
            state->timer.expires_at(state->timer.expiry() + state->interval);
            arm(state);
            state->tick();
        });
    }

    std::shared_ptr<State> state_;
};

}  // namespace

AsioMainQueue::AsioMainQueue() : keepRunning_(asio::make_work_guard(context_)) {}

void AsioMainQueue::async(Work work) { asio::post(context_, std::move(work)); }

void AsioMainQueue::asyncAfter(MonotonicDuration delay, Work work) {
    auto timer = std::make_shared<asio::steady_timer>(context_, delay);
    timer->async_wait([timer, work = std::move(work)](const std::error_code&) { work(); });
}

std::unique_ptr<RepeatingTimer> AsioMainQueue::startRepeatingTimer(MonotonicDuration first,
                                                                   MonotonicDuration interval, Work tick) {
    return std::make_unique<AsioRepeatingTimer>(context_, first, interval, std::move(tick));
}

void AsioMainQueue::runForever() {
    // run() only returns once the context is stopped, which nothing does.
    for (;;) context_.run();
}

}  // namespace velmora
