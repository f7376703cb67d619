#include "dictation/dictation.h"
#include "events/emit.h"
#include "events/records.h"
#include "platform/process_exit.h"

namespace velmora {
namespace {

constexpr auto forcedFinishDelay = std::chrono::seconds(5);

}  // namespace

void Dictation::stop() {
    assertOnMainQueue();
    if (stopping || finished) return;
    stopping = true;
    if (!request) {
        complete();
        return;
    }
    if (engine->isRunning()) engine->stop();
    request->endAudio();
    // The forced finish guards on `finished` alone, exactly as complete() does.
    platform.mainQueue.asyncAfter(forcedFinishDelay, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->complete();
    });
}

void Dictation::complete() {
    assertOnMainQueue();
    if (finished) return;
    finished = true;
    emit(records::final(text));
    cleanup();
    exitProcess(0);
}

void Dictation::fail(const std::string& code, const std::string& message) {
    assertOnMainQueue();
    if (finished) return;
    finished = true;
    emit(records::error(code, message));
    cleanup();
    exitProcess(1);
}

void Dictation::cleanup() {
    if (timer) timer->cancel();
    if (engine->isRunning()) engine->stop();
    if (task) task->cancel();
}

}  // namespace velmora
