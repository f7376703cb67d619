/*
 * Turns a stretch of samples into text with an encoder session and a merged decoder session. load
 * checks the files and the sessions' inputs and outputs, then proves the pair with a trial decode.
 * decode runs the encoder once and passes its output to generate, which runs the decoder a token
 * at a time and carries the attention cache from step to step; the ids then become text. Both
 * leave their verdict on the tokens in evidence_, which the next decode overwrites.
 */
#include "speech/moonshine/moonshine_decoder.h"

#include <malloc.h>

#include <array>
#include <cassert>
#include <cmath>

#include "speech/engine_kit/library_messages.h"
#include "speech/engine_kit/merged_decoder.h"
#include "speech/engine_kit/token_choice.h"
#include "speech/moonshine/tokenizer_vocabulary.h"
#include "speech/recognition/engine_audio.h"

namespace velmora {

namespace {

// Heads and head size shape the empty cache tensors of the first step, so they must agree with the
// loaded decoder's cache inputs.
constexpr std::int64_t heads = 8;
constexpr std::int64_t headSize = 36;
constexpr std::int64_t startToken = 1;
constexpr std::int32_t endToken = 2;
// Each of the encoder's frames stands for this many samples, and a decode
// writes at most this many tokens for each second of them.
constexpr double samplesPerFrame = 384;
constexpr double tokensPerSecond = 15;

// A session on the file's bytes, read through the descriptor its check
// opened; none when they cannot be read or loaded.
std::unique_ptr<OnnxSession> sessionOn(const OpenedModelFile& file, const RuntimeSettings& runtime) {
    const auto bytes = file.contents();
    if (!bytes) return nullptr;
    std::string error;
    return OnnxSession::fromOrtFormat(*bytes, runtime.threads, error);
}

}  // namespace

// Works in stages, and the first that fails returns a null part with its message: file faults, the
// vocabulary, the two sessions, then the trial decode.
Loaded<MoonshineDecoder> MoonshineDecoder::load(const OpenedNeuralModel& model, const RuntimeSettings& runtime) {
    assert(libraryMessagesSilenced());
    if (auto fault = model.fault()) return {nullptr, std::move(fault->message)};
    const auto tokenizer = model.tokenizer.contents();
    auto vocabulary = tokenizer ? readTokenizerVocabulary(*tokenizer) : std::nullopt;
    // Three control tokens, then one per byte value, then the learnt ones.
    if (!vocabulary || vocabulary->size() < 3 + 256) {
        return {nullptr, "The speech model's tokenizer " + model.tokenizer.path().string() + " is damaged."};
    }

    const std::string folder = model.encoder.path().parent_path().string();
    auto encoder = sessionOn(model.encoder, runtime);
    // Each stage runs only if the one before gave a session, so a layer count implies that both
    // exist. The test below relies on this: it looks at layers before it dereferences encoder.
    auto decoder = encoder ? sessionOn(model.decoder, runtime) : nullptr;
    const auto layers = decoder ? mergedDecoderLayers(*decoder, {"encoder_attention_mask", "input_ids", "encoder_hidden_states"}) : std::nullopt;
    if (!layers || encoder->inputNames() != std::vector<std::string>{"input_values", "attention_mask"} ||
        encoder->outputNames() != std::vector<std::string>{"last_hidden_state"}) {
        return {nullptr, "The speech model in " + folder + " could not be loaded."};
    }
    std::unique_ptr<MoonshineDecoder> loaded(
        new MoonshineDecoder(std::move(encoder), std::move(decoder), std::move(*vocabulary), *layers));
    // Half a second of a quiet sine wave. Only the success of the decode matters, so an empty text
    // passes too.
    std::vector<float> faint(engineSampleRate / 2);
    for (std::size_t i = 0; i < faint.size(); ++i) faint[i] = 0.01f * std::sin(0.3f * static_cast<float>(i));
    if (!loaded->decode(faint)) return {nullptr, "The speech model in " + folder + " cannot decode."};
    // ONNX Runtime copies the weights out of the bytes it was given: the
    // freed bytes go back to the system rather than wait in the heap.
    ::malloc_trim(0);
    return {std::move(loaded), {}};
}

MoonshineDecoder::MoonshineDecoder(std::unique_ptr<OnnxSession> encoder, std::unique_ptr<OnnxSession> decoder,
                                   std::vector<std::string> vocabulary, std::size_t layers)
    : encoder_(std::move(encoder)),
      decoder_(std::move(decoder)),
      vocabulary_(std::move(vocabulary)),
      layers_(layers) {}

std::optional<std::string> MoonshineDecoder::decode(std::span<const float> samples) {
    // Cleared first, so that every early return below leaves zero evidence rather than that of the
    // previous decode.
    evidence_ = {};
    // Copied because the tensor is made over mutable floats, while the caller's samples are const.
    std::vector<float> audio(samples.begin(), samples.end());
    // Every sample heard; the decoder takes this mask over the samples too,
    // not one over the encoder's frames.
    std::vector<std::int64_t> heard(audio.size(), 1);
    const std::array<std::int64_t, 2> shape{1, static_cast<std::int64_t>(audio.size())};
    auto input = encoder_->tensor(std::span<float>(audio), shape);
    auto inputMask = encoder_->tensor(std::span<std::int64_t>(heard), shape);
    if (!input || !inputMask) return std::nullopt;
    const std::array<const char*, 2> inputNames{"input_values", "attention_mask"};
    const std::array<const char*, 1> outputName{"last_hidden_state"};
    const std::array<const OrtValue*, 2> inputs{input.get(), inputMask.get()};
    auto hidden = encoder_->run(inputNames, inputs, outputName);
    if (hidden.empty()) return std::nullopt;
    const auto hiddenShape = encoder_->floats(hidden[0].get()).shape;
    // The shape must be one batch, frames, width: the second dimension is passed on as the frame
    // count.
    if (hiddenShape.size() != 3 || hiddenShape[0] != 1) return std::nullopt;
    const auto generated = generate(hidden[0].get(), hiddenShape[1], inputMask.get());
    if (!generated) return std::nullopt;
    std::string text = tokenText(vocabulary_, *generated);
    const auto first = text.find_first_not_of(' ');
    // Strips the spaces at both ends, such as the one a first word's start mark leaves. Text of
    // nothing but spaces gives an empty string, which is a successful decode, unlike nullopt.
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::optional<std::vector<std::int32_t>> MoonshineDecoder::generate(OrtValue* hidden, std::int64_t frames,
                                                                    const OrtValue* audioMask) {
    // Frames become samples, then seconds, then tokens, rounded down. At 16000 samples a second,
    // 125 frames would be 48000 samples or 3 seconds, so 45 tokens. A cap of zero skips the loop
    // and returns no tokens, still as a success.
    const auto cap = static_cast<std::int32_t>(static_cast<double>(frames) * samplesPerFrame / engineSampleRate *
                                               tokensPerSecond);
    const auto names = mergedDecoderNames(*decoder_, layers_);

    // The third dimension is the length of the past, zero before the first step.
    const std::array<std::int64_t, 4> emptyShape{1, heads, 0, headSize};
    std::vector<OrtValuePtr> cache;  // four a layer, in the decoder's input order
    for (std::size_t i = 0; i < 4 * layers_; ++i) {
        cache.push_back(decoder_->tensor(std::span<float>(), emptyShape));
        if (!cache.back()) return std::nullopt;
    }
    // False for the first step, so that the decoder fills all four cache parts of each layer from
    // the encoder's output.
    std::array<bool, 1> useCache{false};
    const std::array<std::int64_t, 1> flagShape{1};
    std::array<std::int64_t, 1> token{startToken};
    const std::array<std::int64_t, 2> tokenShape{1, 1};

    std::vector<std::int32_t> written;
    double logProbabilities = 0.0;
    while (static_cast<std::int32_t>(written.size()) < cap) {
        auto tokenTensor = decoder_->tensor(std::span<std::int64_t>(token), tokenShape);
        auto flag = decoder_->tensor(std::span<bool>(useCache), flagShape);
        if (!tokenTensor || !flag) return std::nullopt;
        // The order must match names.inputs: mask, token, encoder output, the cache four a layer,
        // then the flag.
        std::vector<const OrtValue*> inputs{audioMask, tokenTensor.get(), hidden};
        for (const auto& value : cache) inputs.push_back(value.get());
        inputs.push_back(flag.get());
        auto outputs = decoder_->run(names.inputs, inputs, useCache[0] ? names.stepOutputs : names.allOutputs);
        if (outputs.empty()) return std::nullopt;
        const auto logits = decoder_->floats(outputs[0].get());
        // Exactly one position with at least one logit, so the choice below, which suppresses
        // nothing, has a token to find.
        if (logits.shape.size() != 3 || logits.shape[1] != 1 || logits.shape[2] <= 0) return std::nullopt;
        const auto choice = chooseToken(logits.values, {});
        // Added before the end test, so the end token counts in the mean but not in the number of
        // tokens. Two tokens at -0.1 and -0.2 and an end at -0.3 give -0.6 / 3 = -0.2, with 2
        // tokens.
        logProbabilities += choice.logProbability;
        if (choice.id == endToken) {
            evidence_ = {logProbabilities / static_cast<double>(written.size() + 1), written.size()};
            return written;
        }
        written.push_back(choice.id);
        for (std::size_t layer = 0; layer < layers_; ++layer) {
            // A cached step returns two parts a layer after the logits, a full one four. For layer
            // 1, a cached step moves outputs 3 and 4 into cache 4 and 5 and leaves the
            // cross-attention in 6 and 7 alone; a full step moves outputs 5 to 8 into cache 4 to
            // 7.
            if (useCache[0]) {
                cache[4 * layer] = std::move(outputs[1 + 2 * layer]);
                cache[4 * layer + 1] = std::move(outputs[2 + 2 * layer]);
            } else {
                for (std::size_t part = 0; part < 4; ++part) {
                    cache[4 * layer + part] = std::move(outputs[1 + 4 * layer + part]);
                }
            }
        }
        // The cross-attention cache is reused once it spans more than one
        // of the encoder's frames.
        useCache[0] = frames > 1;
        token[0] = choice.id;
    }
    // The cap ended the decode, so there is no end token to count. With nothing written the
    // evidence stays zero, which also avoids dividing by zero.
    if (!written.empty()) evidence_ = {logProbabilities / static_cast<double>(written.size()), written.size()};
    return written;
}

}  // namespace velmora
