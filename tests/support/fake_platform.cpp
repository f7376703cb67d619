#include "tests/support/fake_platform.h"

#include "dictation/dictation.h"
#include "tests/support/child_run.h"

namespace velmora::testing {
namespace {

class FakeTask final : public RecognitionTask {
public:
    void cancel() override { noteCall("task.cancel"); }
};

class FakeRecognizer final : public SpeechRecognizer {
public:
    FakeRecognizer(const FakeScript& script, FakeSpeechService& service) : script_(script), service_(service) {}
    bool supportsOnDeviceRecognition() const override { return script_.supportsOnDevice; }
    bool isAvailable() const override {
        noteCall("recognizer.isAvailable");
        return script_.available;
    }
    std::unique_ptr<RecognitionTask> recognitionTask(std::shared_ptr<RecognitionRequest> request,
                                                     RecognitionHandler handler) override {
        noteCall(std::string("recognitionTask partial=") + (request->shouldReportPartialResults() ? "1" : "0") +
                 " onDevice=" + (request->requiresOnDeviceRecognition() ? "1" : "0") +
                 " capitalises=" + (request->capitalises() ? "1" : "0"));
        service_.request = std::move(request);
        service_.handler = std::move(handler);
        return std::make_unique<FakeTask>();
    }

private:
    const FakeScript& script_;
    FakeSpeechService& service_;
};

class FakeInputNode final : public InputNode {
public:
    explicit FakeInputNode(const FakeScript& script) : script_(script) {}
    AudioFormat outputFormatForBus(int bus) override {
        noteCall("input.outputFormat(" + std::to_string(bus) + ")");
        return script_.inputFormat;
    }
    void installTap(int bus, std::uint32_t bufferSize, AudioFormat format, std::shared_ptr<AudioSink>) override {
        noteCall("input.installTap(" + std::to_string(bus) + "," + std::to_string(bufferSize) + "," +
                 std::to_string(static_cast<int>(format.sampleRate)) + "," + std::to_string(format.channelCount) +
                 ")");
    }
    void removeTap(int bus) override { noteCall("input.removeTap(" + std::to_string(bus) + ")"); }

private:
    const FakeScript& script_;
};

class FakeAudioEngine final : public AudioEngine {
public:
    explicit FakeAudioEngine(const FakeScript& script) : script_(script), input_(script) {}
    InputNode& inputNode() override { return input_; }
    void prepare(AudioCompletion done) override {
        noteCall("engine.prepare");
        if (script_.prepareAnswers) done(script_.prepareError);
    }
    void start(AudioCompletion done) override {
        noteCall("engine.start");
        if (!script_.startAnswers) return;
        if (!script_.startError) running_ = true;
        done(script_.startError);
    }
    bool isRunning() const override { return running_; }
    void stop() override {
        noteCall("engine.stop");
        running_ = false;
    }

private:
    const FakeScript& script_;
    FakeInputNode input_;
    bool running_ = false;
};

}  // namespace

std::shared_ptr<SpeechRecognizer> FakeSpeechService::recognizer(const Locale& locale) {
    noteCall("speech.recognizer(" + locale.identifier + ")");
    if (!script_.hasRecognizer) return nullptr;
    return std::make_shared<FakeRecognizer>(script_, *this);
}

void FakePermissions::requestSpeechAuthorization(std::function<void(SpeechAuthorizationStatus)> handler) {
    noteCall("permissions.requestSpeechAuthorization");
    if (script_.speechAnswer) handler(*script_.speechAnswer);
}

MicrophoneAuthorizationStatus FakePermissions::microphoneAuthorizationStatus() {
    noteCall("permissions.microphoneStatus");
    return script_.microphoneStatus;
}

void FakePermissions::requestMicrophoneAccess(std::function<void(bool)> handler) {
    noteCall("permissions.requestMicrophoneAccess");
    if (script_.microphoneAnswer) handler(*script_.microphoneAnswer);
}

std::unique_ptr<AudioEngine> makeFakeAudioEngine(const FakeScript& script) {
    return std::make_unique<FakeAudioEngine>(script);
}

Scenario::Scenario(FakeScript script, std::string localeIdentifier) : script(std::move(script)) {
    dictation = std::make_shared<Dictation>(
        Locale{std::move(localeIdentifier)},
        PlatformServices{queue, queue, speech, permissions, [this] { return makeFakeAudioEngine(this->script); }});
}

void Scenario::begin() {
    queue.async([d = dictation] { d->begin(); });
    queue.run();
}

void Scenario::stop() {
    queue.async([d = dictation] { d->stop(); });
    queue.run();
}

void Scenario::deliver(std::optional<RecognitionResult> result, std::optional<RecognitionError> error) {
    speech.handler(std::move(result), std::move(error));
    queue.run();
}

}  // namespace velmora::testing
