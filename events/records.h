/*
 * Declares the functions that build event records, with the error codes and message texts that go
 * into them. A caller with a failure picks a code and a text and passes both to the error builder,
 * which takes plain strings, so nothing here ties a code to its text.
 */
#pragma once

#include <string>

#include "events/event_record.h"

// The catalogue of records the tool writes, and the texts of its errors.
namespace velmora::records {

EventRecord probe(bool supported, bool onDevice, const std::string& localeIdentifier);
EventRecord ready();
EventRecord partial(const std::string& text);
EventRecord silence();
EventRecord final(const std::string& text);
EventRecord error(const std::string& code, const std::string& message);

}  // namespace velmora::records

namespace velmora::codes {

// Inline constants let several source files include the header without duplicate definitions.
inline constexpr const char* onDeviceUnavailable = "on_device_unavailable";
inline constexpr const char* permissionDenied = "permission_denied";
inline constexpr const char* audioFailed = "audio_failed";
inline constexpr const char* recognitionFailed = "recognition_failed";

}  // namespace velmora::codes

namespace velmora::messages {

std::string onDeviceUnavailableFor(const std::string& localeIdentifier);
// The adjacent literals join into one string, so the space after "Speech" is what separates it
// from "Recognition".
inline constexpr const char* speechRecognitionOff =
    "Speech Recognition is turned off for Velmora. Allow it in System Settings > Privacy & Security > Speech "
    "Recognition.";
inline constexpr const char* microphoneOff =
    "Microphone access is turned off for Velmora. Allow it in System Settings > Privacy & Security > Microphone.";
inline constexpr const char* recognizerUnavailable = "Speech recognition is not available right now.";
inline constexpr const char* noMicrophoneInput = "No microphone input is available.";
std::string microphoneNotOpened(const std::string& description);
inline constexpr const char* recognitionStopped = "Speech recognition stopped unexpectedly.";

}  // namespace velmora::messages
