/*
 * Stands in for the speech service, permissions and microphone, noting calls for the parent
 * process and answering as a script says. Starting a recognition task leaves its request and
 * handler in the speech service, and starting the microphone leaves its sink with the scenario. A
 * test therefore calls begin() first, then speak() to push audio into that sink and deliver() to
 * hand results to that handler. Begin, stop and deliver also run the queue; speak does not.
 */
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
        // Reads the request before the move below empties the pointer.
        noteCall(std::string("recognitionTask partial=") + (request->shouldReportPartialResults() ? "1" : "0") +
                 " capitalises=" + (request->capitalises() ? "1" : "0"));
        service_.request = std::move(request);
        service_.handler = std::move(handler);
        return std::make_unique<FakeTask>();
    }

private:
    const FakeScript& script_;
    FakeSpeechService& service_;
};

class FakeMicrophone final : public Microphone {
public:
    FakeMicrophone(const FakeScript& script, std::shared_ptr<AudioSink>& sink) : script_(script), sink_(sink) {}
    void open(MicrophoneOpened done) override {
        noteCall("microphone.open");
        // Without a scripted answer the callback is never called; otherwise it runs before open()
        // returns, with the format passed even beside an error.
        if (script_.openAnswers) done(script_.openError, script_.inputFormat);
    }
    void start(std::shared_ptr<AudioSink> sink, AudioCompletion done) override {
        noteCall("microphone.start");
        if (!script_.startAnswers) return;
        if (!script_.startError) {
            // Set before done is called, so that a callback which asks isRunning() or sends audio
            // at once finds the microphone started.
            running_ = true;
            sink_ = std::move(sink);
        }
        done(script_.startError);
    }
    bool isRunning() const override { return running_; }
    void stop() override {
        noteCall("microphone.stop");
        running_ = false;
        // Clears the scenario's pointer too, as sink_ refers to it; speak() needs a new start()
        // after this.
        sink_.reset();
    }

private:
    const FakeScript& script_;
    std::shared_ptr<AudioSink>& sink_;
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
    // No scripted answer means the handler is never called, like a prompt left open.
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

std::unique_ptr<Microphone> makeFakeMicrophone(const FakeScript& script, std::shared_ptr<AudioSink>& sink) {
    return std::make_unique<FakeMicrophone>(script, sink);
}

Scenario::Scenario(FakeScript script, std::string localeIdentifier, DictationTimings timings)
    : script(std::move(script)) {
    // The factory captures this and hands out microphoneSink by reference, so the scenario must
    // stay in place while the dictation can use it. It names this->script because the parameter of
    // that name has been moved from.
    dictation = std::make_shared<Dictation>(
        Locale{std::move(localeIdentifier)},
        DictationPorts{queue, queue, speech, permissions,
                       [this] { return makeFakeMicrophone(this->script, microphoneSink); }, output, process},
        timings);
}

void Scenario::begin() {
    queue.async([d = dictation] { d->begin(); });
    queue.run();
}

void Scenario::stop() {
    queue.async([d = dictation] { d->stop(); });
    queue.run();
}

void Scenario::speak(std::vector<float> samples) {
    // The samples hold all channels, so 960 of them in stereo are 480 frames. The buffer points
    // into the local vector, which lasts only for this call.
    microphoneSink->append({samples.data(), static_cast<std::uint32_t>(samples.size() / script.inputFormat->channelCount),
                            *script.inputFormat});
}

void Scenario::deliver(std::optional<RecognitionResult> result, std::optional<RecognitionError> error) {
    // Needs a recognition task to have been started; the handler stays stored, so several results
    // can follow one another.
    speech.handler(std::move(result), std::move(error));
    queue.run();
}

}  // namespace velmora::testing
