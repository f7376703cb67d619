#pragma once

#include <cassert>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/locale.h"
#include "platform/platform_services.h"

namespace velmora {

// One dictation run, from the permission checks to its one terminal record
// and the exit. Every operation and every field access happens on the main
// queue, so nothing is locked and the flags are plain booleans; the platform's
// answers arrive as queue work. Each entry point asserts that contract.
class Dictation final : public std::enable_shared_from_this<Dictation> {
public:
    Dictation(Locale locale, PlatformServices platform);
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
    static constexpr int inputBus = 0;

    void speechAuthorizationAnswered(SpeechAuthorizationStatus status, const Recognizer& recognizer);
    void requestMicrophone(const Recognizer& recognizer);
    void microphoneAccessAnswered(bool granted, const Recognizer& recognizer);
    void listen(const Recognizer& recognizer);
    void audioPrepared(const std::optional<std::string>& error, const Recognizer& recognizer);
    void engineStarted(const std::optional<std::string>& error, const Recognizer& recognizer,
                       const std::shared_ptr<RecognitionRequest>& newRequest);
    void receive(const std::optional<RecognitionResult>& result, const std::optional<RecognitionError>& error);
    void startSilenceTimer();
    void checkSilence();
    void complete();
    void fail(const std::string& code, const std::string& message);
    void cleanup();
    void assertOnMainQueue() const { assert(platform.mainQueue.isCurrent()); }

    PlatformServices platform;

    const Locale locale;
    const std::unique_ptr<AudioEngine> engine;
    std::shared_ptr<RecognitionRequest> request;  // set once capture runs: listening has begun
    std::unique_ptr<RecognitionTask> task;
    std::unique_ptr<RepeatingTimer> timer;
    std::string text;
    std::chrono::system_clock::time_point lastChange;
    bool silenceSent = false;
    bool stopping = false;
    bool finished = false;
};

}  // namespace velmora
