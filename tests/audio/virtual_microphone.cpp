/*
 * Starts and stops a private PulseAudio server through a script and points this process at it. The
 * constructor reads KEY=value lines from the script and exports the server and cookie, which is
 * how paplay and pactl in the other methods find the server.
 */
#include "tests/audio/virtual_microphone.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/audio/test_environment.h"

namespace velmora::test {

namespace {

const std::string script = VIRTUAL_MICROPHONE_SCRIPT;

}  // namespace

VirtualMicrophone::VirtualMicrophone(const std::string& options) : folder_(privateFolder() + "/microphone") {
    // The options go to the shell unquoted, so one string can carry several arguments.
    FILE* output = popen((script + " start " + folder_ + " " + options).c_str(), "r");
    if (!output) return;
    char line[512];
    while (std::fgets(line, sizeof line, output)) {
        std::string entry(line);
        if (!entry.empty() && entry.back() == '\n') entry.pop_back();
        const auto equals = entry.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = entry.substr(0, equals);
        const std::string value = entry.substr(equals + 1);
        if (key == "VIRTUAL_MICROPHONE_SINK") sink_ = value;
        if (key == "PULSE_SERVER") server_ = value;
        if (key == "PULSE_SERVER" || key == "PULSE_COOKIE") setenv(key.c_str(), value.c_str(), 1);
    }
    // A failed start shows as an empty server_, which makes running() false.
    if (pclose(output) != 0) server_.clear();
}

VirtualMicrophone::~VirtualMicrophone() {
    std::system((script + " stop " + folder_).c_str());
    unsetenv("PULSE_SERVER");
    setenv("PULSE_COOKIE", (privateFolder() + "/cookie").c_str(), 1);
}

std::string VirtualMicrophone::socketPath() const {
    // Needs a running server: substr throws std::out_of_range on an empty server_.
    return server_.substr(std::string("unix:").size());
}

bool VirtualMicrophone::play(const std::string& rawFile, const std::string& format, int rate, int channels) const {
    const std::string command = "paplay --raw --device=" + sink_ + " --format=" + format +
                                " --rate=" + std::to_string(rate) + " --channels=" + std::to_string(channels) + " " +
                                rawFile;
    return std::system(command.c_str()) == 0;
}

void VirtualMicrophone::killServer() const {
    pid_t pid = 0;
    std::ifstream(folder_ + "/pulseaudio.pid") >> pid;
    // The pid is 0 when the file is missing or unreadable, and kill with 0 would signal this
    // process's own group.
    if (pid > 0) kill(pid, SIGKILL);
}

void VirtualMicrophone::removeSource() const {
    std::system("pactl unload-module module-remap-source");
}

}  // namespace velmora::test
