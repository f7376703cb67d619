#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dictation/dictation_timings.h"
#include "dictation/ports/dictation_ports.h"
#include "platform/system/process_exit.h"
#include "platform/system/standard_output_records.h"
#include "tests/support/manual_queue.h"

namespace velmora {
class Dictation;
}

namespace velmora::testing {

// How the scripted platform answers. Every call it gets is noted with noteCall.
struct FakeScript {
    bool hasRecognizer = true;
    bool supportsOnDevice = true;
    bool available = true;
    // nullopt: the answer never comes (a prompt left open)
    std::optional<SpeechAuthorizationStatus> speechAnswer = SpeechAuthorizationStatus::authorized;
    MicrophoneAuthorizationStatus microphoneStatus = MicrophoneAuthorizationStatus::authorized;
    std::optional<bool> microphoneAnswer = true;
    // false: the audio system never answers that step (a server that hangs)
    bool openAnswers = true;
    bool startAnswers = true;
    std::optional<std::string> openError;
    std::optional<AudioFormat> inputFormat = AudioFormat{48000, 2};  // none: no source
    std::optional<std::string> startError;
};

class FakeSpeechService final : public SpeechService {
public:
    explicit FakeSpeechService(const FakeScript& script) : script_(script) {}
    std::shared_ptr<SpeechRecognizer> recognizer(const Locale& locale) override;

    // The handler of the one task started, empty until then.
    RecognitionHandler handler;
    std::shared_ptr<RecognitionRequest> request;

private:
    const FakeScript& script_;
};

class FakePermissions final : public Permissions {
public:
    explicit FakePermissions(const FakeScript& script) : script_(script) {}
    void requestSpeechAuthorization(std::function<void(SpeechAuthorizationStatus)> handler) override;
    MicrophoneAuthorizationStatus microphoneAuthorizationStatus() override;
    void requestMicrophoneAccess(std::function<void(bool)> handler) override;

private:
    const FakeScript& script_;
};

// While it runs, the microphone's sink is `sink`.
std::unique_ptr<Microphone> makeFakeMicrophone(const FakeScript& script, std::shared_ptr<AudioSink>& sink);

// One scripted run: the platform fakes, the queue whose clock the test moves,
// and the dictation wired to them. Each action runs the queue afterwards.
class Scenario {
public:
    explicit Scenario(FakeScript script = {}, std::string localeIdentifier = "en_US", DictationTimings timings = {});

    void begin();
    void stop();
    // The microphone captures these samples (in the script's input format).
    void speak(std::vector<float> samples);
    void deliver(std::optional<RecognitionResult> result, std::optional<RecognitionError> error);
    void partial(const std::string& text) { deliver(RecognitionResult{{text}, false}, std::nullopt); }
    // New words whose speech the engine heard `heardSecondsAgo` before.
    void partialHeardBefore(const std::string& text, double heardSecondsAgo) {
        deliver(RecognitionResult{{text}, false, false, true, heardSecondsAgo}, std::nullopt);
    }
    // Changed words of speech that had already ended.
    void revision(const std::string& text) { deliver(RecognitionResult{{text}, false, true, false}, std::nullopt); }
    // The same, where the engine heard the speech end `heardSecondsAgo` before.
    void revisionHeardBefore(const std::string& text, double heardSecondsAgo) {
        deliver(RecognitionResult{{text}, false, true, false, heardSecondsAgo}, std::nullopt);
    }
    // The same words as before, written otherwise (punctuation, capitals).
    void rewritten(const std::string& text) { deliver(RecognitionResult{{text}, false, false, false}, std::nullopt); }
    void finalResult(const std::string& text) { deliver(RecognitionResult{{text}, true}, std::nullopt); }
    void recognitionError() { deliver(std::nullopt, RecognitionError{"decoder failed"}); }
    template <class Duration>
    void wait(Duration duration) {
        queue.advance(duration);
    }

    FakeScript script;
    ManualQueue queue;
    FakeSpeechService speech{script};
    FakePermissions permissions{script};
    std::shared_ptr<AudioSink> microphoneSink;  // set while the microphone runs
    // The run's records and exit are the tool's own: tests read them as a host does.
    StandardOutputRecords output;
    ImmediateProcessExit process;
    std::shared_ptr<Dictation> dictation;
};

}  // namespace velmora::testing
