#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dictation/ports/locale_identifier.h"
#include "dictation/ports/recognition_request.h"

namespace velmora {

struct Transcription {
    std::string formattedString;
};

struct RecognitionResult {
    Transcription bestTranscription;  // of everything heard so far
    bool isFinal = false;
    // The change only revises words of speech that had already ended (an
    // utterance decoded again once the speaker paused): nothing new was heard.
    bool isRevision = false;
    // The transcript shows words not shown before, of speech still going on:
    // the speaker has not paused. False for a revision, and for new
    // punctuation or capitals of the same words.
    bool hasNewWords = true;
    // Where the engine knows it: how long before this result the speech
    // behind its words was last heard. A decode lags the speaker, and a
    // pause's revision knows where the speech ended, so the pause is timed
    // from the speech rather than from the decode.
    std::optional<double> heardSecondsAgo = std::nullopt;
};

struct RecognitionError {
    std::string description;
    // Set when the audio failed, not the recognizer: the audio system's own
    // text (the audio server went away, the microphone was removed).
    std::optional<std::string> audioFailure = std::nullopt;
};

// Called on the task's own thread, any number of times, in order.
using RecognitionHandler =
    std::function<void(std::optional<RecognitionResult>, std::optional<RecognitionError>)>;

class RecognitionTask {
public:
    virtual ~RecognitionTask() = default;
    // Ends recognition; no handler call follows once this returns.
    virtual void cancel() = 0;
};

class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;
    virtual bool supportsOnDeviceRecognition() const = 0;
    // Whether the recognizer can be used right now.
    virtual bool isAvailable() const = 0;
    // Returns at once; recognition runs elsewhere and reports through `handler`.
    virtual std::unique_ptr<RecognitionTask> recognitionTask(std::shared_ptr<RecognitionRequest> request,
                                                             RecognitionHandler handler) = 0;
};

class SpeechService {
public:
    virtual ~SpeechService() = default;
    // A recognizer for the locale, or null when the locale has none. Cheap:
    // nothing is loaded until a task starts.
    virtual std::shared_ptr<SpeechRecognizer> recognizer(const Locale& locale) = 0;
};

}  // namespace velmora
