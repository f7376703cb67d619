#pragma once

#include <string>

namespace velmora::test {

// A private PulseAudio server run by scripts/virtual-microphone. While it
// lives, this process's PULSE_SERVER and PULSE_COOKIE point at it and its
// default source hears what is played into `sink()`.
class VirtualMicrophone {
public:
    // `options` as the script takes them, e.g. "--format 48k-stereo-float".
    explicit VirtualMicrophone(const std::string& options = "");
    ~VirtualMicrophone();
    VirtualMicrophone(const VirtualMicrophone&) = delete;
    VirtualMicrophone& operator=(const VirtualMicrophone&) = delete;

    bool running() const { return !server_.empty(); }
    const std::string& folder() const { return folder_; }
    const std::string& sink() const { return sink_; }
    // The path of the server's socket.
    std::string socketPath() const;

    // Plays raw samples (e.g. format "s16le") into the sink; returns once played.
    bool play(const std::string& rawFile, const std::string& format, int rate, int channels) const;
    void killServer() const;
    void removeSource() const;

private:
    std::string folder_;
    std::string server_;
    std::string sink_;
};

}  // namespace velmora::test
