#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include "dictation/ports/main_queue.h"

namespace velmora {

// The main queue on an asio event loop served by the main thread alone, so
// work items, delayed work, timer ticks and signal events run one at a time.
class AsioMainQueue final : public MainQueue {
public:
    AsioMainQueue();

    void async(Work work) override;
    void asyncAfter(MonotonicDuration delay, Work work) override;
    std::unique_ptr<RepeatingTimer> startRepeatingTimer(MonotonicDuration first, MonotonicDuration interval,
                                                        Work tick) override;
    bool isCurrent() override { return context_.get_executor().running_in_this_thread(); }

    asio::io_context& context() { return context_; }

    // Hands the calling thread to the queue for good.
    [[noreturn]] void runForever();

private:
    asio::io_context context_{1};
    asio::executor_work_guard<asio::io_context::executor_type> keepRunning_;
};

}  // namespace velmora
