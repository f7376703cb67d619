#include "tests/platform/audio/microphone_answer.h"

#include <chrono>
#include <future>
#include <memory>

namespace velmora::testing {

std::optional<std::string> answerOf(const std::function<void(AudioCompletion)>& step) {
    // Shared, so an answer that comes after the bound finds the promise alive.
    auto answer = std::make_shared<std::promise<std::optional<std::string>>>();
    auto answered = answer->get_future();
    step([answer](std::optional<std::string> error) { answer->set_value(std::move(error)); });
    if (answered.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return "(no answer)";
    return answered.get();
}

}  // namespace velmora::testing
