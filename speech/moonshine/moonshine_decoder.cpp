#include "speech/moonshine/moonshine_decoder.h"

#include <sherpa-onnx/c-api/c-api.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cassert>
#include <cmath>
#include <vector>

#include "dictation/ports/audio_format.h"
#include "speech/engine_kit/library_messages.h"
#include "speech/moonshine/tokenizer_vocabulary.h"
#include "speech/recognition/engine_audio.h"

namespace velmora {

namespace {

// The token list sherpa-onnx reads, made from the model's tokenizer in a
// memory file that lives as long as this object.
class TokenListFile {
public:
    explicit TokenListFile(const std::string& contents) {
        fd_ = ::memfd_create("velmora-tokens", MFD_CLOEXEC);
        if (fd_ < 0) return;
        std::size_t written = 0;
        while (written < contents.size()) {
            const auto count = ::write(fd_, contents.data() + written, contents.size() - written);
            if (count <= 0) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
            written += static_cast<std::size_t>(count);
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~TokenListFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    TokenListFile(const TokenListFile&) = delete;
    TokenListFile& operator=(const TokenListFile&) = delete;

    // Empty when the file could not be made.
    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

std::optional<std::string> tokenList(const OpenedModelFile& tokenizer) {
    const auto bytes = tokenizer.contents();
    if (!bytes) return std::nullopt;
    const auto vocabulary = readTokenizerVocabulary(*bytes);
    // Three control tokens, then one per byte value, then the learnt ones.
    if (!vocabulary || vocabulary->size() < 3 + 256) return std::nullopt;
    return sherpaTokenList(*vocabulary);
}

}  // namespace

Loaded<MoonshineDecoder> MoonshineDecoder::load(const OpenedNeuralModel& model, const RuntimeSettings& runtime) {
    assert(libraryMessagesSilenced());
    if (auto fault = model.fault()) return {nullptr, std::move(fault->message)};
    const auto tokens = tokenList(model.tokenizer);
    if (!tokens) return {nullptr, "The speech model's tokenizer " + model.tokenizer.path().string() + " is damaged."};
    const TokenListFile tokenFile(*tokens);
    if (tokenFile.path().empty()) return {nullptr, "The speech model's token list could not be made."};

    // By their own paths, not their descriptors': ONNX Runtime tells its own
    // format from the name's ".ort" and would read these as ONNX models.
    const std::string encoder = model.encoder.path().string();
    const std::string decoder = model.decoder.path().string();
    SherpaOnnxOfflineRecognizerConfig config{};
    config.feat_config.sample_rate = engineSampleRate;
    config.feat_config.feature_dim = 80;
    config.model_config.moonshine.encoder = encoder.c_str();
    config.model_config.moonshine.merged_decoder = decoder.c_str();
    config.model_config.tokens = tokenFile.path().c_str();
    config.model_config.num_threads = runtime.threads;
    config.model_config.provider = "cpu";
    config.decoding_method = "greedy_search";

    const std::string folder = model.encoder.path().parent_path().string();
    const auto logged = libraryMessagesWritten();
    const SherpaOnnxOfflineRecognizer* recognizer = SherpaOnnxCreateOfflineRecognizer(&config);
    if (recognizer == nullptr || libraryMessagesWritten() != logged) {
        if (recognizer != nullptr) SherpaOnnxDestroyOfflineRecognizer(recognizer);
        return {nullptr, "The speech model in " + folder + " could not be loaded."};
    }
    std::unique_ptr<MoonshineDecoder> loaded(new MoonshineDecoder(recognizer));
    // A faint tone: the recognizer skips its models on digital silence.
    std::vector<float> faint(engineSampleRate / 2);
    for (std::size_t i = 0; i < faint.size(); ++i) faint[i] = 0.01f * std::sin(0.3f * static_cast<float>(i));
    if (!loaded->decode(faint)) {
        return {nullptr, "The speech model in " + folder + " cannot decode."};
    }
    return {std::move(loaded), {}};
}

MoonshineDecoder::~MoonshineDecoder() { SherpaOnnxDestroyOfflineRecognizer(recognizer_); }

std::optional<std::string> MoonshineDecoder::decode(std::span<const float> samples) {
    const auto logged = libraryMessagesWritten();
    const SherpaOnnxOfflineStream* stream = SherpaOnnxCreateOfflineStream(recognizer_);
    if (stream == nullptr) return std::nullopt;
    SherpaOnnxAcceptWaveformOffline(stream, engineSampleRate, samples.data(), static_cast<int32_t>(samples.size()));
    SherpaOnnxDecodeOfflineStream(recognizer_, stream);
    const SherpaOnnxOfflineRecognizerResult* result = SherpaOnnxGetOfflineStreamResult(stream);
    std::optional<std::string> text;
    if (result != nullptr && result->text != nullptr && libraryMessagesWritten() == logged) {
        std::string_view words = result->text;
        const auto first = words.find_first_not_of(' ');
        words = first == std::string_view::npos ? std::string_view() : words.substr(first);
        words = words.substr(0, words.find_last_not_of(' ') + 1);
        text = std::string(words);
    }
    if (result != nullptr) SherpaOnnxDestroyOfflineRecognizerResult(result);
    SherpaOnnxDestroyOfflineStream(stream);
    return text;
}

}  // namespace velmora
