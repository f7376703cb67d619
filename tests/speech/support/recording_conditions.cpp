#include "tests/speech/support/recording_conditions.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

namespace velmora::testing {

namespace {

constexpr int engineRate = 16000;
constexpr std::size_t babbleVoices = 4;
constexpr std::uint32_t babbleSeed = 20261216;

// sox in its repeatable mode: fixed seeds for its noise, no dither.
const std::string sox = "sox -R -D -q ";
const std::string floats = "-e floating-point -b 32 ";
const std::string engineFloats = "-t raw -r 16000 -c 1 " + floats;

// What sox writes on its standard output as 32-bit floats; none when it fails.
std::optional<std::vector<float>> soxOutput(const std::string& arguments) {
    FILE* pipe = popen((sox + arguments + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::vector<float> samples;
    float block[4096];
    for (std::size_t count; (count = std::fread(block, sizeof(float), std::size(block), pipe)) > 0;) {
        samples.insert(samples.end(), block, block + count);
    }
    if (pclose(pipe) != 0) return std::nullopt;
    return samples;
}

// 16 kHz mono samples in a file of their own for sox to read, removed with it.
class SampleFile {
public:
    explicit SampleFile(const std::vector<float>& samples) {
        char pattern[] = "/tmp/velmora-condition-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd < 0) return;
        path_ = pattern;
        const auto bytes = samples.size() * sizeof(float);
        written_ = ::write(fd, samples.data(), bytes) == static_cast<ssize_t>(bytes);
        ::close(fd);
    }
    ~SampleFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    SampleFile(const SampleFile&) = delete;
    SampleFile& operator=(const SampleFile&) = delete;

    bool written() const { return written_; }
    // sox's input arguments for it.
    std::string input() const { return engineFloats + "'" + path_ + "' "; }

private:
    std::string path_;
    bool written_ = false;
};

std::optional<std::vector<float>> throughSox(const std::vector<float>& samples, const std::string& output) {
    const SampleFile file(samples);
    if (!file.written()) return std::nullopt;
    return soxOutput(file.input() + output);
}

std::optional<std::vector<float>> atEngineRate(const Recording& recording) {
    const std::string input = recording.rawPcm16k ? "-t raw -r 16000 -e signed-integer -b 16 -c 1 " : "";
    return soxOutput(input + "'" + recording.file.string() + "' " + engineFloats + "-");
}

double rms(const std::vector<float>& samples) {
    double sum = 0;
    for (float sample : samples) sum += double{sample} * sample;
    return samples.empty() ? 0.0 : std::sqrt(sum / samples.size());
}

std::optional<std::vector<float>> synthesised(const char* noise, std::size_t count) {
    // The null input's rate is the synthesis's: the engine's, not sox's default.
    auto samples = soxOutput("-r 16000 -n " + engineFloats + "- synth " + std::to_string(count) + "s " + noise);
    if (samples && samples->size() != count) return std::nullopt;
    return samples;
}

// Several other recordings at one level, each looped from its own offset,
// summed: many people talking at once.
std::optional<std::vector<float>> babble(const std::string& speaker, const std::vector<Recording>& others,
                                         std::size_t count) {
    std::mt19937 offsets(babbleSeed);
    std::vector<float> mixed(count, 0.0f);
    std::size_t voices = 0;
    for (const auto& other : others) {
        if (voices == babbleVoices) break;
        if (other.name == speaker) continue;
        auto voice = atEngineRate(other);
        if (!voice || voice->empty()) return std::nullopt;
        const double gain = 1.0 / activeSpeechLevel(*voice);
        const std::size_t offset = offsets() % voice->size();
        for (std::size_t i = 0; i < count; ++i) {
            mixed[i] += static_cast<float>((*voice)[(offset + i) % voice->size()] * gain);
        }
        ++voices;
    }
    if (voices < babbleVoices) return std::nullopt;
    return mixed;
}

std::optional<std::vector<float>> noise(const RecordingCondition& condition, const std::string& speaker,
                                        const std::vector<Recording>& others, std::size_t count) {
    switch (condition.kind) {
        case RecordingCondition::Kind::whiteNoise: return synthesised("whitenoise", count);
        case RecordingCondition::Kind::pinkNoise: return synthesised("pinknoise", count);
        case RecordingCondition::Kind::babble: return babble(speaker, others, count);
        default: return std::vector<float>();
    }
}

// The effects that make the condition, on 16 kHz mono audio.
std::string effects(RecordingCondition::Kind kind) {
    switch (kind) {
        case RecordingCondition::Kind::reverberant: return "reverb 80 50 100 100 20 gain -n -3";
        case RecordingCondition::Kind::telephone: return "sinc 300-3400 rate 8000 rate 16000";
        case RecordingCondition::Kind::fast: return "tempo -s 1.25";
        default: return "";
    }
}

}  // namespace

std::vector<RecordingCondition> recordingConditions() {
    using Kind = RecordingCondition::Kind;
    std::vector<RecordingCondition> conditions = {{"clean"}};
    for (const auto& [kind, name] : {std::pair{Kind::whiteNoise, "white noise"}, std::pair{Kind::pinkNoise, "pink noise"},
                                     std::pair{Kind::babble, "babble"}}) {
        for (int decibels : {20, 10, 5}) {
            conditions.push_back({std::string(name) + " " + std::to_string(decibels) + " dB", kind, double(decibels)});
        }
    }
    conditions.push_back({"reverberant", Kind::reverberant});
    conditions.push_back({"telephone", Kind::telephone});
    conditions.push_back({"quiet ×0.1", Kind::clean, 0, 0.1});
    conditions.push_back({"clipped ×4", Kind::clean, 0, 4});
    conditions.push_back({"fast ×1.25", Kind::fast});
    return conditions;
}

RecordingCondition recordingCondition(const std::string& name) {
    for (auto& condition : recordingConditions()) {
        if (condition.name == name) return condition;
    }
    return {"clean"};
}

double activeSpeechLevel(const std::vector<float>& samples) {
    constexpr std::size_t frame = engineRate / 100;
    std::vector<double> frameLevels;
    for (std::size_t start = 0; start + frame <= samples.size(); start += frame) {
        frameLevels.push_back(rms({samples.begin() + start, samples.begin() + start + frame}));
    }
    if (frameLevels.empty()) return rms(samples);
    std::vector<double> sorted = frameLevels;
    const auto percentile = sorted.begin() + sorted.size() * 9 / 10;
    std::nth_element(sorted.begin(), percentile, sorted.end());
    const double threshold = *percentile * std::pow(10.0, -30.0 / 20);
    double sum = 0;
    std::size_t counted = 0;
    for (double level : frameLevels) {
        if (level < threshold) continue;
        sum += level * level;
        ++counted;
    }
    return std::sqrt(sum / counted);
}

MicrophoneAudio inCondition(const Recording& recording, const RecordingCondition& condition, double pauseSeconds,
                            const std::vector<Recording>& others, AudioFormat format) {
    const auto speech = atEngineRate(recording);
    if (!speech) return {{}, format};
    return inCondition(*speech, recording.name, condition, pauseSeconds, others, format);
}

MicrophoneAudio inCondition(std::vector<float> speech, const std::string& speaker,
                            const RecordingCondition& condition, double pauseSeconds,
                            const std::vector<Recording>& others, AudioFormat format) {
    MicrophoneAudio audio{{}, format};
    if (speech.empty()) return audio;
    const double speechLevel = activeSpeechLevel(speech);
    speech.resize(speech.size() + static_cast<std::size_t>(pauseSeconds * engineRate), 0.0f);

    const auto added = noise(condition, speaker, others, speech.size());
    if (!added) return audio;
    if (!added->empty()) {
        const double gain = speechLevel / std::pow(10.0, condition.signalToNoiseDecibels / 20) / rms(*added);
        for (std::size_t i = 0; i < speech.size(); ++i) speech[i] += static_cast<float>((*added)[i] * gain);
    }
    const auto converted =
        throughSox(speech, "-t raw -r " + std::to_string(static_cast<int>(format.sampleRate)) + " -c " +
                                std::to_string(format.channelCount) + " " + floats + "- " + effects(condition.kind));
    if (!converted) return audio;
    audio.samples = *converted;
    for (float& sample : audio.samples) {
        sample = std::clamp(sample * static_cast<float>(condition.level), -1.0f, 1.0f);
    }
    return audio;
}

}  // namespace velmora::testing
