/*
 * Runs a private audio server through a helper script and plays recordings into it, so that
 * programs using its environment hear them as microphone input. The constructor starts the server
 * in a temporary folder and reads back the variables that lead to it. Commands run with those
 * variables, and serveThisProcess() puts them into the test process as well. The destructor stops
 * the server, removes the folder and restores the replaced variables.
 */
#include "tests/support/virtual_microphone.h"

#include <csignal>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace velmora::testing {
namespace {

const std::string script = std::string(VELMORA_SOURCE_DIR) + "/scripts/virtual-microphone";

// Keeps spaces and shell characters literal. The text must not contain a single quote itself, as
// that would end the quoting.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

const std::string serverKey = "PULSE_SERVER=";

}  // namespace

VirtualMicrophone::VirtualMicrophone(Kind kind, Stack stack, bool secondSource) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/velmora-mic-XXXXXX";
    directory_ = ::mkdtemp(pattern);
    std::string options = stack == Stack::pipeWire ? " --stack pipewire" : " --stack pulseaudio";
    if (kind == Kind::float48kStereo) options += " --format 48k-stereo-float";
    if (kind == Kind::serverWithoutSource) options += " --no-source";
    if (kind == Kind::monitorOnly) options += " --monitor-only";
    if (secondSource) options += " --second-source";
    // True only when the script exits with status 0. The shell waits for it, so the env file is
    // read after it has finished.
    started_ = std::system((script + " start " + quoted(directory_) + options + " >/dev/null 2>&1").c_str()) == 0;

    std::ifstream env(directory_ + "/env");
    for (std::string line; std::getline(env, line);) {
        // rfind with position 0 matches only at the start of the line. The sink names are for
        // play() and are kept out of the environment; other lines are passed on unchanged.
        if (line.rfind("VIRTUAL_MICROPHONE_SINK=", 0) == 0) {
            sink_ = line.substr(line.find('=') + 1);
        } else if (line.rfind("VIRTUAL_MICROPHONE_SECOND_SINK=", 0) == 0) {
            secondSink_ = line.substr(line.find('=') + 1);
        } else {
            environment_.push_back(line);
        }
    }
    // The audio library must not write to the real home folder.
    environment_.push_back("HOME=" + directory_ + "/home");
    environment_.push_back("XDG_CONFIG_HOME=" + directory_ + "/config");
}

VirtualMicrophone::~VirtualMicrophone() {
    // Comes before the folder is removed, because the script is given that folder to find what it
    // has to stop.
    run(script + " stop " + quoted(directory_));
    run("rm -rf " + quoted(directory_));
    for (const auto& [name, value] : replacedVariables_) {
        // A variable that did not exist before is removed again, not left behind empty.
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
}

std::string VirtualMicrophone::socketPath() const {
    for (const auto& entry : environment_) {
        // The 5 is the length of "unix:", so "PULSE_SERVER=unix:/tmp/a/native" gives
        // "/tmp/a/native".
        if (entry.rfind(serverKey + "unix:", 0) == 0) return entry.substr(serverKey.size() + 5);
    }
    return "";
}

void VirtualMicrophone::serveThisProcess() {
    for (const auto& entry : environment_) {
        const std::string name = entry.substr(0, entry.find('='));
        const char* old = std::getenv(name.c_str());
        // The old value is copied before setenv runs, which may invalidate the pointer from
        // getenv. An unset variable is kept as nullopt, apart from one that was set but empty.
        replacedVariables_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), entry.substr(name.size() + 1).c_str(), 1);
    }
}

bool VirtualMicrophone::run(const std::string& command) const {
    // The env program sets the variables for this one command, leaving the test process untouched.
    // The command goes to the shell as it is, so callers quote its parts, and the call returns
    // when the command has ended.
    std::string line = "env";
    for (const auto& entry : environment_) line += " " + quoted(entry);
    return std::system((line + " " + command + " >/dev/null 2>&1").c_str()) == 0;
}

bool VirtualMicrophone::play(const std::string& recording) const {
    return run("paplay --device=" + quoted(sink_) + " " + quoted(recording));
}

bool VirtualMicrophone::playIntoSecondSource(const std::string& recording) const {
    return run("paplay --device=" + quoted(secondSink_) + " " + quoted(recording));
}

bool VirtualMicrophone::playRaw(const std::string& file, const std::string& format, int rate, int channels) const {
    // Raw samples have no header to describe them, so format, rate and channel count must match
    // the file's contents.
    return run("paplay --raw --device=" + quoted(sink_) + " --format=" + format + " --rate=" + std::to_string(rate) +
               " --channels=" + std::to_string(channels) + " " + quoted(file));
}

void VirtualMicrophone::signalServer(int signal) const {
    pid_t pid = 0;
    std::ifstream(directory_ + "/server.pid") >> pid;
    // With no readable pid file the value stays 0, and kill with 0 would signal the test's own
    // process group.
    if (pid > 0) ::kill(pid, signal);
}

void VirtualMicrophone::killServer() const { signalServer(SIGKILL); }

// A stopped server keeps its sockets open but answers nothing, so clients see a hang and not a
// disconnect, until thawServer().
void VirtualMicrophone::freezeServer() const { signalServer(SIGSTOP); }

void VirtualMicrophone::thawServer() const { signalServer(SIGCONT); }

// Given a name and not an index, pactl unloads every instance of that module, while the server
// keeps running.
void VirtualMicrophone::removeSource() const { run("pactl unload-module module-remap-source"); }

}  // namespace velmora::testing
