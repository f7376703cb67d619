/*
 * Cuts recordings down to their speech and makes further versions of those cuts with a recording
 * condition applied, both as headerless 16 kHz files. trimmedSpeech decodes through sox, measures
 * 10 ms frames against the loudest one and writes the stretch from the first loud frame to the
 * last. inCondition reads those files back, so they must still exist when it runs. Both skip an
 * item that fails, so results can be fewer than the inputs and must be matched by name, not by
 * index.
 */
#include "bench/live/trimmed_speech.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>

namespace velmora::bench {
namespace {

constexpr std::size_t rate = 16000;
constexpr std::size_t frame = rate / 100;  // 10 ms
// A frame is speech when its level is within 30 dB of the loudest frame's;
// a little of what lies either side is kept, so no word is cut.
constexpr double speechLevelBelowLoudest = 1.0 / 31.6;
constexpr std::size_t margin = rate / 20;  // 50 ms

// An empty vector stands for failure, whether the pipe did not open or sox ended with an error.
std::vector<std::int16_t> samplesOf(const testing::Recording& recording) {
    // Raw PCM has no header, so sox must be told its format ahead of the file name.
    const std::string input = recording.rawPcm16k ? "-t raw -r 16000 -e signed-integer -b 16 -c 1 " : "";
    const std::string command = "sox -q " + input + "'" + recording.file.string() +
                                "' -t raw -r 16000 -c 1 -e signed-integer -b 16 - 2>/dev/null";
    std::vector<std::int16_t> samples;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return samples;
    std::int16_t block[4096];
    for (std::size_t count; (count = std::fread(block, sizeof block[0], std::size(block), pipe)) > 0;) {
        samples.insert(samples.end(), block, block + count);
    }
    // sox may write some samples before it fails; dropping them keeps a partial recording from
    // passing as a whole one.
    if (pclose(pipe) != 0) samples.clear();
    return samples;
}

// Root mean square of one frame; `samples` must have at least `frame` values left.
double levelOf(const std::int16_t* samples) {
    double sum = 0;
    for (std::size_t i = 0; i < frame; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / frame);
}

// Writes `samples` to a file of `folder` named after `name` (a prompt's
// name may hold a folder: "letters/ascii93"); none when it cannot.
std::optional<std::filesystem::path> writtenRaw(const std::filesystem::path& folder, std::string name,
                                                std::span<const std::int16_t> samples) {
    std::replace(name.begin(), name.end(), '/', '-');
    auto file = folder / (name + ".raw");
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size_bytes()));
    // Closing flushes what is buffered, so the check has to come after it to catch a late write
    // error.
    out.close();
    if (!out) return std::nullopt;
    return file;
}

}  // namespace

std::vector<TrimmedSpeech> trimmedSpeech(const std::vector<testing::Recording>& recordings,
                                         const std::filesystem::path& folder) {
    std::vector<TrimmedSpeech> trimmed;
    for (const auto& recording : recordings) {
        const auto samples = samplesOf(recording);
        const std::size_t frames = samples.size() / frame;
        if (frames == 0) continue;
        std::vector<double> levels(frames);
        for (std::size_t i = 0; i < frames; ++i) levels[i] = levelOf(samples.data() + i * frame);
        // A loudest level of 3160 gives a threshold of about 100. The loudest frame always reaches
        // it, so both searches below find a frame; in pure silence it is 0 and everything is kept.
        const double threshold = *std::max_element(levels.begin(), levels.end()) * speechLevelBelowLoudest;
        const auto isSpeech = [&](double level) { return level >= threshold; };
        const std::size_t first = std::find_if(levels.begin(), levels.end(), isSpeech) - levels.begin();
        // One past the last speech frame: if that is frame 99, this is 100 and the cut ends at
        // 16000 + 800 = 16800, or at the recording's end if sooner.
        const std::size_t last = levels.rend() - std::find_if(levels.rbegin(), levels.rend(), isSpeech);
        // Comparing first keeps the unsigned subtraction from wrapping: frame 20 gives 3200 - 800
        // = 2400, frame 3 gives 480, which is within the margin, so 0.
        const std::size_t begin = first * frame > margin ? first * frame - margin : 0;
        const std::size_t end = std::min(samples.size(), last * frame + margin);

        const auto file = writtenRaw(folder, recording.name, std::span(samples).subspan(begin, end - begin));
        if (!file) continue;
        trimmed.push_back({recording.name, recording.reference, *file, double(end - begin) / rate});
    }
    return trimmed;
}

std::vector<TrimmedSpeech> inCondition(const std::vector<TrimmedSpeech>& speeches,
                                       const testing::RecordingCondition& condition,
                                       const std::vector<testing::Recording>& others, double leadSeconds,
                                       const std::filesystem::path& folder) {
    std::vector<TrimmedSpeech> noisy;
    for (const auto& speech : speeches) {
        std::ifstream in(speech.rawFile, std::ios::binary);
        const std::vector<char> raw((std::istreambuf_iterator<char>(in)), {});
        const auto lead = static_cast<std::size_t>(leadSeconds * rate);
        // The lead stays zero here, 8000 samples for 0.5 s, and goes through the condition
        // together with the speech.
        std::vector<float> clean(lead + raw.size() / sizeof(std::int16_t));
        for (std::size_t i = lead; i < clean.size(); ++i) {
            std::int16_t sample;
            std::memcpy(&sample, raw.data() + (i - lead) * sizeof sample, sizeof sample);
            clean[i] = float(sample) / 32768.0f;
        }
        const auto audio = testing::inCondition(std::move(clean), speech.name, condition, 0, others, {rate, 1});
        if (audio.samples.empty()) continue;
        std::vector<std::int16_t> converted(audio.samples.size());
        for (std::size_t i = 0; i < converted.size(); ++i) {
            // Full scale is not symmetric: 1.0 would become 32768, one more than 16 bits hold, so
            // the top is cut to 32767.
            const float sample = std::clamp(audio.samples[i], -1.0f, 32767.0f / 32768.0f);
            converted[i] = static_cast<std::int16_t>(std::lround(sample * 32768.0f));
        }
        const auto file = writtenRaw(folder, speech.name + ", " + condition.name, converted);
        if (!file) continue;
        noisy.push_back({speech.name, speech.reference, *file, double(converted.size()) / rate, leadSeconds});
    }
    return noisy;
}

}  // namespace velmora::bench
