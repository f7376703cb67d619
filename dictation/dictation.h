#pragma once

#include <cassert>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dictation/dictation_timings.h"
#include "dictation/ports/dictation_ports.h"
#include "dictation/ports/locale_identifier.h"

namespace velmora {

// One dictation run, from the permission checks to its one terminal record
// and the exit. Every operation and every field access happens on the main
// queue, so nothing is locked and the flags are plain booleans; the platform's
// answers arrive as queue work (`onMain`). Each entry point asserts that
// contract. The operations are declared, and defined, in the run's order.
class Dictation final : public std::enable_shared_from_this<Dictation> {
public:
    Dictation(Locale locale, DictationPorts ports, DictationTimings timings = {});
    Dictation(const Dictation&) = delete;
    Dictation& operator=(const Dictation&) = delete;

    // Starts the run: recognizer, then the two permissions, then listening.
    void begin();
    // The host's stop request; only the first call has an effect.
    void stop();
    // Standard output can no longer be written (the host closed it, or it is
    // a full device): releases the microphone and exits with status 1,
    // writing nothing.
    void outputLost();
    // Work on the main queue threw: a limit ran out (memory, descriptors,
    // threads). Ends the run with the recognition_failed record.
    void failOnExhaustedLimit();

private:
    using Recognizer = std::shared_ptr<SpeechRecognizer>;

    // Permissions.
    void speechAuthorizationAnswered(SpeechAuthorizationStatus status, const Recognizer& recognizer);
    void requestMicrophone(const Recognizer& recognizer);
    void microphoneAccessAnswered(bool granted, const Recognizer& recognizer);
    // Listening.
    void listen(const Recognizer& recognizer);
    void microphoneOpened(const std::optional<std::string>& error, const std::optional<AudioFormat>& source,
                          const Recognizer& recognizer);
    void engineStarted(const std::optional<std::string>& error, const Recognizer& recognizer,
                       const std::shared_ptr<RecognitionRequest>& newRequest);
    // Transcript updates and silence.
    void receive(const std::optional<RecognitionResult>& result, const std::optional<RecognitionError>& error);
    void scheduleSilenceCheck();
    void checkSilence();
    // Finishing.
    void complete();
    void fail(const std::string& code, const std::string& message);
    void cleanup();

    // A callback for the platform: called with its answer on any thread, it
    // runs `step(answer..., bound...)` in a later main-queue turn, keeping
    // this object alive until then.
    template <class... Bound>
    auto onMain(auto step, Bound... bound) {
        return [self = shared_from_this(), step, bound...](auto... answer) {
            self->ports.mainQueue.async(
                [self, step, bound..., answer...] { std::invoke(step, *self, answer..., bound...); });
        };
    }
    void assertOnMainQueue() const { assert(ports.mainQueue.isCurrent()); }

    DictationPorts ports;
    const DictationTimings timings;

    const Locale locale;
    const std::unique_ptr<Microphone> engine;  // the run's audio input
    std::shared_ptr<RecognitionRequest> request;  // set once capture runs: listening has begun
    std::unique_ptr<RecognitionTask> task;
    std::string text;
    std::chrono::steady_clock::time_point lastChange;
    bool silenceSent = false;
    bool stopping = false;
    bool finished = false;
};

}  // namespace velmora
