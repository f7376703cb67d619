/*
 * Builds expected records by joining text, without a JSON writer, so a comparison also pins the
 * order of the keys and the absence of spaces. The fixed records further down are made by error()
 * when the program starts.
 */
#pragma once

#include <string>

// The exact lines a host reads, for comparing whole record streams.
namespace velmora::testing::lines {

inline const std::string ready = R"({"type":"ready"})";
inline const std::string silence = R"({"type":"silence"})";
// The text goes in as it is: quotes, backslashes and control characters must already be escaped by
// the caller. partial("hi") gives {"type":"partial","text":"hi"}.
inline std::string partial(const std::string& text) { return R"({"type":"partial","text":")" + text + R"("})"; }
inline std::string final(const std::string& text) { return R"({"type":"final","text":")" + text + R"("})"; }
// The code comes before the message, and neither is escaped.
inline std::string error(const std::string& code, const std::string& message) {
    return R"({"type":"error","code":")" + code + R"(","message":")" + message + R"("})";
}

// The locale is part of the message, so this matches only runs for en_US, which is Scenario's
// default.
inline const std::string onDeviceUnavailableEnUs =
    error("on_device_unavailable", "On-device speech recognition is not available for en_US.");
inline const std::string speechDenied = error(
    "permission_denied",
    "Speech Recognition is turned off for Velmora. Allow it in System Settings > Privacy & Security > Speech Recognition.");
inline const std::string microphoneDenied = error(
    "permission_denied",
    "Microphone access is turned off for Velmora. Allow it in System Settings > Privacy & Security > Microphone.");
inline const std::string recognizerUnavailable =
    error("on_device_unavailable", "Speech recognition is not available right now.");
inline const std::string noMicrophone = error("audio_failed", "No microphone input is available.");
inline const std::string recognitionFailed = error("recognition_failed", "Speech recognition stopped unexpectedly.");

}  // namespace velmora::testing::lines
