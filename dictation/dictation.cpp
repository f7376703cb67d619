#include "dictation/dictation.h"

#include <algorithm>
#include <chrono>

#include "events/records.h"
#include "text/unicode_text.h"

namespace velmora {

Dictation::Dictation(Locale locale, DictationPorts ports, DictationTimings timings)
    : ports(std::move(ports)),
      timings(timings),
      locale(std::move(locale)),
      engine(this->ports.makeMicrophone()),
      lastChange(this->ports.clock.now()) {}

// --- Permissions: the recognizer, then speech recognition, then the microphone.

void Dictation::begin() {
    assertOnMainQueue();
    Recognizer recognizer = ports.speech.recognizer(locale);
    if (!recognizer || !recognizer->supportsOnDeviceRecognition()) {
        fail(codes::onDeviceUnavailable, messages::onDeviceUnavailableFor(locale.identifier));
        return;
    }
    // The answer is acted on in a later turn, even when it is already known.
    ports.permissions.requestSpeechAuthorization(onMain(&Dictation::speechAuthorizationAnswered, recognizer));
}

void Dictation::speechAuthorizationAnswered(SpeechAuthorizationStatus status, const Recognizer& recognizer) {
    assertOnMainQueue();
    if (status == SpeechAuthorizationStatus::authorized) {
        requestMicrophone(recognizer);
    } else {
        fail(codes::permissionDenied, messages::speechRecognitionOff);
    }
}

void Dictation::requestMicrophone(const Recognizer& recognizer) {
    switch (ports.permissions.microphoneAuthorizationStatus()) {
        case MicrophoneAuthorizationStatus::notDetermined:
            ports.permissions.requestMicrophoneAccess(onMain(&Dictation::microphoneAccessAnswered, recognizer));
            return;
        case MicrophoneAuthorizationStatus::authorized:
            listen(recognizer);
            return;
        default:
            fail(codes::permissionDenied, messages::microphoneOff);
            return;
    }
}

void Dictation::microphoneAccessAnswered(bool granted, const Recognizer& recognizer) {
    assertOnMainQueue();
    if (granted) {
        listen(recognizer);
    } else {
        fail(codes::permissionDenied, messages::microphoneOff);
    }
}

// --- Listening: the microphone opened and started, the recognition task, "ready".
// The audio system answers on threads of its own; each answer comes back as
// work on the main queue, which stays free meanwhile, so a stop before
// listening has begun ends the run at once however long the answer takes.

void Dictation::listen(const Recognizer& recognizer) {
    if (!recognizer->isAvailable()) {
        fail(codes::onDeviceUnavailable, messages::recognizerUnavailable);
        return;
    }
    engine->open(onMain(&Dictation::microphoneOpened, recognizer));
}

void Dictation::microphoneOpened(const std::optional<std::string>& error, const std::optional<AudioFormat>& source,
                                 const Recognizer& recognizer) {
    assertOnMainQueue();
    if (error == addressSpaceExhausted) {
        failOnExhaustedLimit();
        return;
    }
    if (error) {
        fail(codes::audioFailed, messages::microphoneNotOpened(*error));
        return;
    }
    auto newRequest = std::make_shared<RecognitionRequest>();
    newRequest->setShouldReportPartialResults(true);
    newRequest->setCapitalises(true);

    // No source, or one without a usable format; written so that a sample
    // rate that is not a number fails too.
    if (!source || !(source->sampleRate > 0) || source->channelCount == 0) {
        fail(codes::audioFailed, messages::noMicrophoneInput);
        return;
    }

    // The microphone holds the request itself, never this object.
    engine->start(newRequest, onMain(&Dictation::engineStarted, recognizer, newRequest));
}

void Dictation::engineStarted(const std::optional<std::string>& error, const Recognizer& recognizer,
                              const std::shared_ptr<RecognitionRequest>& newRequest) {
    assertOnMainQueue();
    if (error) {
        fail(codes::audioFailed, messages::microphoneNotOpened(*error));
        return;
    }
    request = newRequest;
    task = recognizer->recognitionTask(newRequest, onMain(&Dictation::receive));
    ports.output.emit(records::ready());
}

// --- Transcript updates: the one place that decides whether the transcript
// changed (canonically equal texts are the same) and whether the pause starts
// again. Recognizers say whether a result brings new words.

void Dictation::receive(const std::optional<RecognitionResult>& result, const std::optional<RecognitionError>& error) {
    assertOnMainQueue();
    if (finished) return;

    if (result) {
        const std::string& transcript = result->bestTranscription.formattedString;
        const bool changed = !canonicallyEqual(transcript, text);
        // A change without new words (a revision of speech already heard,
        // new punctuation) lets the pause go on. The first words are news
        // however they come.
        const bool news = changed && (text.empty() || result->hasNewWords);
        // The pause runs from when the speech behind the words was heard,
        // where the engine knows it. A revision that knows where the ended
        // speech was last heard places the pause there, its words changed or
        // not: sooner or later than the decode that showed them.
        const bool pauseRestarts = news || (result->isRevision && result->heardSecondsAgo && !text.empty());
        if (pauseRestarts) {
            const std::chrono::duration<double> heardAgo(result->heardSecondsAgo.value_or(0.0));
            lastChange = ports.clock.now() - std::chrono::round<std::chrono::steady_clock::duration>(heardAgo);
        }
        if (news) silenceSent = false;
        if (changed) {
            text = transcript;
            if (!result->isFinal) ports.output.emit(records::partial(text));
        }
        if (result->isFinal) {
            complete();
            return;
        }
        if (pauseRestarts) scheduleSilenceCheck();
    }

    if (!error) return;
    if (!stopping && text.empty()) {
        // The audio server's death is the microphone's failure, not the engine's.
        if (error->audioFailure) {
            fail(codes::audioFailed, messages::microphoneNotOpened(*error->audioFailure));
        } else {
            fail(codes::recognitionFailed, messages::recognitionStopped);
        }
        return;
    }
    complete();
}

// --- Silence: one "silence" per pause after some speech, written when the
// pause is as long as the threshold. Each new start of the pause books a
// check for that moment; a check whose pause started again since finds it
// too short and does nothing.

void Dictation::scheduleSilenceCheck() {
    const MonotonicDuration due = lastChange + timings.silenceThreshold - ports.clock.now();
    ports.mainQueue.asyncAfter(std::max(due, MonotonicDuration::zero()), [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->checkSilence();
    });
}

void Dictation::checkSilence() {
    assertOnMainQueue();
    if (finished || stopping || silenceSent || text.empty()) return;
    if (ports.clock.now() - lastChange < timings.silenceThreshold) return;
    silenceSent = true;
    ports.output.emit(records::silence());
}

// --- Finishing: the stop, and the one terminal record.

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
    ports.mainQueue.asyncAfter(timings.forcedFinish, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->complete();
    });
}

void Dictation::complete() {
    assertOnMainQueue();
    if (finished) return;
    finished = true;
    // The microphone goes first: the record may wait on the host.
    cleanup();
    ports.output.emit(records::final(text));
    // A host that reads nothing in time still gets status 0; a record that
    // could not be written at all, 1.
    ports.output.awaitWritten(timings.terminalRecordWait);
    ports.process.exit(ports.output.wasLost() ? 1 : 0);
}

void Dictation::fail(const std::string& code, const std::string& message) {
    assertOnMainQueue();
    if (finished) return;
    finished = true;
    cleanup();
    ports.output.emit(records::error(code, message));
    ports.output.awaitWritten(timings.terminalRecordWait);
    ports.process.exit(1);
}

void Dictation::failOnExhaustedLimit() { fail(codes::recognitionFailed, messages::recognitionStopped); }

void Dictation::outputLost() {
    assertOnMainQueue();
    if (finished) return;
    finished = true;
    cleanup();
    ports.process.exit(1);
}

void Dictation::cleanup() {
    if (engine->isRunning()) engine->stop();
    if (task) task->cancel();
}

}  // namespace velmora
