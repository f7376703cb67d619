#include "dictation/dictation.h"
#include "events/emit.h"
#include "events/records.h"
#include "platform/process_exit.h"

namespace velmora {
namespace {

constexpr auto forcedFinishDelay = std::chrono::seconds(5);
// How long the terminal record may wait for a host that has stopped reading
// before the process exits without it.
constexpr auto terminalRecordWait = std::chrono::seconds(1);

}  // namespace

void Dictation::stop() {
    assertOnMainQueue();
    if (stopping || finished) return;
    stopping = true;
    if (!request) {
        complete();
        return;
    }
    if (engine->isRunning()) {
        engine->stop();
        engine->inputNode().removeTap(inputBus);
    }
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
    // The microphone goes first: the record may wait on the host.
    cleanup();
    emit(records::final(text));
    awaitOutputWritten(terminalRecordWait);
    exitProcess(0);
}

void Dictation::fail(const std::string& code, const std::string& message) {
    assertOnMainQueue();
    if (finished) return;
    finished = true;
    cleanup();
    emit(records::error(code, message));
    awaitOutputWritten(terminalRecordWait);
    exitProcess(1);
}

void Dictation::failOnExhaustedLimit() { fail(codes::recognitionFailed, messages::recognitionStopped); }

void Dictation::outputLost() {
    assertOnMainQueue();
    if (finished) return;
    finished = true;
    cleanup();
    exitProcess(1);
}

void Dictation::cleanup() {
    if (timer) timer->cancel();
    if (engine->isRunning()) {
        engine->stop();
        engine->inputNode().removeTap(inputBus);
    }
    if (task) task->cancel();
}

}  // namespace velmora
