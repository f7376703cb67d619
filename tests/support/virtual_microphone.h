#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace velmora::testing {

// A private audio server whose default source hears what is played into its
// sink (scripts/virtual-microphone), for the life of this object: PulseAudio,
// or PipeWire with its PulseAudio service.
class VirtualMicrophone {
public:
    // monitorOnly: the default source only monitors a sink, as on a machine
    // without a microphone.
    enum class Kind { speech16kMono, float48kStereo, serverWithoutSource, monitorOnly };
    enum class Stack { pulseAudio, pipeWire };

    // With `secondSource`, the server also has a source "virtual_mic_2" that
    // is not the default, fed by playIntoSecondSource.
    explicit VirtualMicrophone(Kind kind = Kind::speech16kMono, Stack stack = Stack::pulseAudio,
                               bool secondSource = false);
    ~VirtualMicrophone();
    VirtualMicrophone(const VirtualMicrophone&) = delete;
    VirtualMicrophone& operator=(const VirtualMicrophone&) = delete;

    bool started() const { return started_; }
    const std::string& directory() const { return directory_; }
    std::string socketPath() const;
    // What a client process of this server needs in its environment.
    const std::vector<std::string>& environment() const { return environment_; }
    // Makes this process's own audio clients use the server; the environment
    // is put back on destruction.
    void serveThisProcess();

    // Plays a recording into the microphone; returns once it has been heard.
    bool play(const std::string& recording) const;
    bool playIntoSecondSource(const std::string& recording) const;
    // Plays raw samples, e.g. format "s16le".
    bool playRaw(const std::string& file, const std::string& format, int rate, int channels) const;

    void killServer() const;
    // Stops the server's process (SIGSTOP): it keeps its socket but answers
    // nothing until thawed.
    void freezeServer() const;
    void thawServer() const;
    void removeSource() const;

private:
    bool run(const std::string& command) const;
    void signalServer(int signal) const;

    std::string directory_;
    std::string sink_;
    std::string secondSink_;
    std::vector<std::string> environment_;
    bool started_ = false;
    std::vector<std::pair<std::string, std::optional<std::string>>> replacedVariables_;
};

// Test names and messages show the stack by name.
inline void PrintTo(VirtualMicrophone::Stack stack, std::ostream* out) {
    *out << (stack == VirtualMicrophone::Stack::pipeWire ? "pipewire" : "pulseaudio");
}

}  // namespace velmora::testing
