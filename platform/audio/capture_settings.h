#pragma once

#include <chrono>
#include <string>

namespace velmora {

// How microphone capture talks to the audio server.
struct CaptureSettings {
    // Longest wait for any one answer of the server (connecting, finding the
    // source, starting the stream), so a server that hangs fails the start
    // instead of stalling it.
    std::chrono::milliseconds answerTimeout{3000};
    // How much audio the server gathers before handing it over.
    std::chrono::milliseconds fragment{20};
    // The source to capture from; empty: the server's default source.
    std::string source;
};

}  // namespace velmora
