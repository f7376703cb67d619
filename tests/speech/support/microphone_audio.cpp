#include "tests/speech/support/microphone_audio.h"

#include <cstdio>
#include <string>

namespace velmora::testing {

MicrophoneAudio asMicrophoneAudio(const Recording& recording, AudioFormat format) {
    const std::string input = recording.rawPcm16k ? "-t raw -r 16000 -e signed-integer -b 16 -c 1 " : "";
    const std::string command = "sox -q " + input + "'" + recording.file.string() + "' -t raw -r " +
                                std::to_string(static_cast<int>(format.sampleRate)) + " -c " +
                                std::to_string(format.channelCount) + " -e floating-point -b 32 - 2>/dev/null";
    MicrophoneAudio audio{{}, format};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return audio;
    float block[4096];
    for (std::size_t count; (count = std::fread(block, sizeof(float), std::size(block), pipe)) > 0;) {
        audio.samples.insert(audio.samples.end(), block, block + count);
    }
    if (pclose(pipe) != 0) audio.samples.clear();
    return audio;
}

MicrophoneAudio withSilence(MicrophoneAudio audio, std::size_t framesBefore, std::size_t framesAfter) {
    const std::size_t channels = audio.format.channelCount;
    audio.samples.insert(audio.samples.begin(), framesBefore * channels, 0.0f);
    audio.samples.resize(audio.samples.size() + framesAfter * channels, 0.0f);
    return audio;
}

}  // namespace velmora::testing
