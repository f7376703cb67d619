/*
 * Builds each outgoing event as a set of key and value pairs, and words the two error texts that
 * need a runtime detail; the functions keep no state and put the caller's strings in as given.
 */
#include "events/records.h"

namespace velmora::records {

// Carries no "type" key, unlike the records below, so a reader has to recognise it by its other
// keys.
EventRecord probe(bool supported, bool onDevice, const std::string& localeIdentifier) {
    return {{"supported", supported}, {"onDevice", onDevice}, {"locale", localeIdentifier}, {"engine", "sfspeech"}};
}

EventRecord ready() { return {{"type", "ready"}}; }

EventRecord partial(const std::string& text) { return {{"type", "partial"}, {"text", text}}; }

EventRecord silence() { return {{"type", "silence"}}; }

EventRecord final(const std::string& text) { return {{"type", "final"}, {"text", text}}; }

EventRecord error(const std::string& code, const std::string& message) {
    return {{"type", "error"}, {"code", code}, {"message", message}};
}

}  // namespace velmora::records

namespace velmora::messages {

std::string onDeviceUnavailableFor(const std::string& localeIdentifier) {
    return "On-device speech recognition is not available for " + localeIdentifier + ".";
}

std::string microphoneNotOpened(const std::string& description) {
    return "The microphone could not be opened: " + description;
}

}  // namespace velmora::messages
