#include "tests/support/virtual_microphone.h"

#include <cstdlib>
#include <fstream>
#include <map>

#include <unistd.h>

namespace velmora::testing {
namespace {

const std::string script = std::string(VELMORA_SOURCE_DIR) + "/scripts/virtual-microphone";

std::string quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

VirtualMicrophone::VirtualMicrophone(Kind kind) {
    char pattern[] = "/tmp/velmora-mic-XXXXXX";
    directory_ = ::mkdtemp(pattern);
    std::string options;
    if (kind == Kind::float48kStereo) options = " --format 48k-stereo-float";
    if (kind == Kind::serverWithoutSource) options = " --no-source";
    const std::string command = script + " start " + quoted(directory_) + options + " >/dev/null 2>&1";
    started_ = std::system(command.c_str()) == 0;

    std::ifstream env(directory_ + "/env");
    for (std::string line; std::getline(env, line);) {
        if (line.rfind("VIRTUAL_MICROPHONE_SINK=", 0) == 0) {
            sink_ = line.substr(line.find('=') + 1);
        } else {
            environment_.push_back(line);
        }
    }
    // The audio library must not write to the real home folder.
    environment_.push_back("HOME=" + directory_ + "/home");
    environment_.push_back("XDG_CONFIG_HOME=" + directory_ + "/config");
}

VirtualMicrophone::~VirtualMicrophone() {
    const std::string command = script + " stop " + quoted(directory_) + " >/dev/null 2>&1";
    [[maybe_unused]] int status = std::system(command.c_str());
    std::system(("rm -rf " + quoted(directory_)).c_str());
}

bool VirtualMicrophone::play(const std::string& recording) const {
    std::string command = "env";
    for (const auto& entry : environment_) command += " " + quoted(entry);
    command += " paplay --device=" + quoted(sink_) + " " + quoted(recording) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::future<bool> VirtualMicrophone::playInBackground(const std::string& recording) const {
    return std::async(std::launch::async, [this, recording] { return play(recording); });
}

Recording librivoxRecording(int number) {
    static const std::map<int, std::string> words = {
        {870, "and mister john dashwood had then leisure to consider how much there might be prudently in his power "
              "to do for them"},
        {880, "he was not an ill disposed young man"},
        {890, "unless to be rather cold hearted and rather selfish is to be ill disposed"},
        {920, "had he married a more a amiable woman he might have been made still more respectable than he was"},
        {930, "he might even have been made amiable himself"},
    };
    return {"/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0" +
                std::to_string(number) + ".wav",
            words.at(number)};
}

}  // namespace velmora::testing
