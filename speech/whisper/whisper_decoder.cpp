#include "speech/whisper/whisper_decoder.h"

#include <malloc.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "speech/recognition/engine_audio.h"
#include "speech/engine_kit/library_messages.h"
#include "speech/engine_kit/merged_decoder.h"
#include "speech/whisper/generation_config.h"
#include "speech/whisper/start_sequence.h"
#include "speech/whisper/whisper_vocabulary.h"

namespace velmora {

namespace {

constexpr std::int64_t heads = 8;
constexpr std::int64_t headSize = 64;
constexpr std::size_t framesPerSecond = 100;

std::optional<std::string> contentsOf(const OpenedModelFile& file) { return file.contents(); }

}  // namespace

Loaded<WhisperDecoder> WhisperDecoder::load(const OpenedWhisperModel& model, std::string_view language,
                                            const WhisperSettings& settings, const RuntimeSettings& runtime) {
    assert(libraryMessagesSilenced());
    if (auto fault = model.fault()) return {nullptr, std::move(fault->message)};
    const std::string folder = model.encoder.path().parent_path().string();
    const auto damaged = [&](const OpenedModelFile& file) {
        return Loaded<WhisperDecoder>{nullptr, "The speech model file " + file.path().string() + " is damaged."};
    };
    const auto vocabularyText = contentsOf(model.vocabulary);
    auto vocabulary = vocabularyText ? readWhisperVocabulary(*vocabularyText) : std::nullopt;
    if (!vocabulary) return damaged(model.vocabulary);
    const auto addedText = contentsOf(model.addedTokens);
    const auto added = addedText ? readAddedTokens(*addedText) : std::nullopt;
    if (!added) return damaged(model.addedTokens);
    const auto configText = contentsOf(model.generationConfig);
    const auto config = configText ? readGenerationConfig(*configText) : std::nullopt;
    if (!config) return damaged(model.generationConfig);
    const auto start = startSequence(*config, language);
    if (!start) return {nullptr, "The speech model in " + folder + " has no language " + std::string(language) + "."};
    auto noSpeech = added->find("<|nocaptions|>");
    if (noSpeech == added->end()) noSpeech = added->find("<|nospeech|>");
    if (noSpeech == added->end()) return damaged(model.addedTokens);

    Tokens tokens;
    tokens.bytes = std::move(*vocabulary);
    tokens.start = *start;
    tokens.endOfText = config->endOfText;
    tokens.noSpeech = noSpeech->second;
    // Every special token after the end of text (start, languages, tasks,
    // timestamps, no speech) is never written; nor are the config's.
    std::int32_t largest = static_cast<std::int32_t>(tokens.bytes.size()) - 1;
    for (const auto& [name, id] : *added) largest = std::max(largest, id);
    for (const auto id : config->suppressTokens) largest = std::max(largest, id);
    for (const auto id : config->beginSuppressTokens) largest = std::max(largest, id);
    tokens.suppressed.assign(static_cast<std::size_t>(largest) + 1, false);
    for (const auto& [name, id] : *added) {
        if (id > tokens.endOfText) tokens.suppressed[static_cast<std::size_t>(id)] = true;
        if (id < static_cast<std::int32_t>(tokens.bytes.size())) tokens.bytes[static_cast<std::size_t>(id)].clear();
    }
    if (static_cast<std::size_t>(tokens.endOfText) < tokens.bytes.size()) {
        tokens.bytes[static_cast<std::size_t>(tokens.endOfText)].clear();
    }
    for (const auto id : config->suppressTokens) tokens.suppressed[static_cast<std::size_t>(id)] = true;
    tokens.suppressedFirst = tokens.suppressed;
    for (const auto id : config->beginSuppressTokens) tokens.suppressedFirst[static_cast<std::size_t>(id)] = true;

    std::string error;
    auto encoder = OnnxSession::open(model.encoder.descriptorPath(), runtime.threads, error);
    auto decoder = encoder ? OnnxSession::open(model.decoder.descriptorPath(), runtime.threads, error) : nullptr;
    const auto layers = decoder ? mergedDecoderLayers(*decoder, {"input_ids", "encoder_hidden_states"}) : std::nullopt;
    if (!encoder || !decoder || !layers || encoder->inputNames() != std::vector<std::string>{"input_features"} ||
        encoder->outputNames() != std::vector<std::string>{"last_hidden_state"}) {
        return {nullptr, "The speech model in " + folder + " could not be loaded."};
    }
    std::unique_ptr<WhisperDecoder> loaded(
        new WhisperDecoder(std::move(encoder), std::move(decoder), std::move(tokens), settings));
    loaded->layers_ = *layers;
    std::vector<float> faint(engineSampleRate / 2);
    for (std::size_t i = 0; i < faint.size(); ++i) faint[i] = 0.01f * std::sin(0.3f * static_cast<float>(i));
    if (!loaded->decode(faint)) return {nullptr, "The speech model in " + folder + " cannot decode."};
    // ONNX Runtime reads each model whole and copies its weights out: the
    // freed copies go back to the system rather than wait in the heap.
    ::malloc_trim(0);
    return {std::move(loaded), {}};
}

WhisperDecoder::WhisperDecoder(std::unique_ptr<OnnxSession> encoder, std::unique_ptr<OnnxSession> decoder,
                               Tokens tokens, const WhisperSettings& settings)
    : encoder_(std::move(encoder)), decoder_(std::move(decoder)), tokens_(std::move(tokens)), settings_(settings) {}

std::optional<std::string> WhisperDecoder::decode(std::span<const float> samples) {
    evidence_ = {};
    words_.clear();
    const double seconds = static_cast<double>(samples.size()) / engineSampleRate;
    std::vector<float> audio(static_cast<std::size_t>(settings_.openingSilenceSeconds * engineSampleRate), 0.0f);
    audio.insert(audio.end(), samples.begin(), samples.end());
    const double heard = static_cast<double>(audio.size()) / engineSampleRate;
    const double window = std::min(settings_.longestWindowSeconds, std::ceil(heard + settings_.windowPaddingSeconds));
    const std::size_t frames = static_cast<std::size_t>(std::max(1.0, window)) * framesPerSecond;
    auto features = logMel_.features(audio, frames);
    if (features.empty()) return std::nullopt;
    const std::array<std::int64_t, 3> shape{1, LogMel::bins, static_cast<std::int64_t>(frames)};
    auto input = encoder_->tensor(std::span<float>(features), shape);
    if (!input) return std::nullopt;
    const std::array<const char*, 1> inputName{"input_features"};
    const std::array<const char*, 1> outputName{"last_hidden_state"};
    const std::array<const OrtValue*, 1> inputs{input.get()};
    auto hidden = encoder_->run(inputName, inputs, outputName);
    if (hidden.empty()) return std::nullopt;
    const auto generated = generate(hidden[0].get(), tokenCap(seconds, settings_));
    if (!generated) return std::nullopt;

    std::string bytes;
    for (const auto id : *generated) {
        if (static_cast<std::size_t>(id) < tokens_.bytes.size()) bytes += tokens_.bytes[static_cast<std::size_t>(id)];
    }
    std::string text = utf8TextOf(bytes);
    const auto first = text.find_first_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
    words_ = text;
    evidence_.compressionRatio = compressionRatioOf(text);
    evidence_.soundLabel = isSoundLabel(text);
    return wordsStand(evidence_, settings_) ? text : std::string();
}

std::optional<std::vector<std::int32_t>> WhisperDecoder::generate(OrtValue* hidden, std::size_t cap) {
    const auto names = mergedDecoderNames(*decoder_, layers_);
    const std::array<std::int64_t, 4> emptyShape{1, heads, 0, headSize};
    std::span<float> nothing;
    Cache selfCache, crossCache;
    for (std::size_t i = 0; i < 2 * layers_; ++i) {
        selfCache.push_back(decoder_->tensor(nothing, emptyShape));
        crossCache.push_back(decoder_->tensor(nothing, emptyShape));
        if (!selfCache.back() || !crossCache.back()) return std::nullopt;
    }
    const std::array<std::int64_t, 1> flagShape{1};

    // One step of the decoder after `ids`, with the cache of the tokens
    // before them: the last position's logits, and the cache that now
    // holds `ids` too (the cross-attention cache made, at the first step).
    std::vector<float> logits;
    const auto step = [&](std::vector<std::int64_t> ids, const Cache& before, bool first) -> std::optional<Cache> {
        const std::array<std::int64_t, 2> idShape{1, static_cast<std::int64_t>(ids.size())};
        std::array<bool, 1> useCache{!first};
        auto idTensor = decoder_->tensor(std::span<std::int64_t>(ids), idShape);
        auto flag = decoder_->tensor(std::span<bool>(useCache), flagShape);
        if (!idTensor || !flag) return std::nullopt;
        std::vector<const OrtValue*> inputs{idTensor.get(), hidden};
        for (std::size_t layer = 0; layer < layers_; ++layer) {
            inputs.push_back(before[2 * layer].get());
            inputs.push_back(before[2 * layer + 1].get());
            inputs.push_back(crossCache[2 * layer].get());
            inputs.push_back(crossCache[2 * layer + 1].get());
        }
        inputs.push_back(flag.get());
        auto outputs = decoder_->run(names.inputs, inputs, first ? names.allOutputs : names.stepOutputs);
        if (outputs.empty()) return std::nullopt;
        const auto all = decoder_->floats(outputs[0].get());
        if (all.shape.size() != 3 || all.shape[1] != static_cast<std::int64_t>(ids.size()) || all.shape[2] <= 0) {
            return std::nullopt;
        }
        const auto vocabularySize = static_cast<std::size_t>(all.shape[2]);
        if (first) evidence_.noSpeechProbability = probabilityOf(all.values.first(vocabularySize), tokens_.noSpeech);
        logits.assign(all.values.end() - static_cast<std::ptrdiff_t>(vocabularySize), all.values.end());
        Cache after;
        for (std::size_t layer = 0; layer < layers_; ++layer) {
            const std::size_t base = first ? 1 + 4 * layer : 1 + 2 * layer;
            after.push_back(std::move(outputs[base]));
            after.push_back(std::move(outputs[base + 1]));
            if (first) {
                crossCache[2 * layer] = std::move(outputs[base + 2]);
                crossCache[2 * layer + 1] = std::move(outputs[base + 3]);
            }
        }
        return after;
    };

    // Beam search (greedy with a beam of one): each step extends every live
    // hypothesis by its likeliest tokens, and the likeliest `beamSize` of
    // all go on; one that writes the end of text, or reaches the cap, is
    // done. It ends once `beamSize` are done; the one whose tokens are
    // likeliest on average stands.
    const auto beam = static_cast<std::size_t>(settings_.beamSize);
    struct Hypothesis {
        std::vector<std::int32_t> written;
        double logProbability = 0.0;  // of its tokens, the end of text included once written
        bool ended = false;
        Cache cache;  // the cache its next step takes
        double mean() const { return logProbability / static_cast<double>(written.size() + (ended ? 1 : 0)); }
    };
    std::vector<Hypothesis> live(1), done;
    live[0].cache = std::move(selfCache);
    bool first = true;
    while (!live.empty() && done.size() < beam) {
        std::vector<Hypothesis> next;
        for (auto& hypothesis : live) {
            std::vector<std::int64_t> ids;
            if (first) {
                ids.assign(tokens_.start.begin(), tokens_.start.end());
            } else {
                ids.push_back(hypothesis.written.back());
            }
            auto cache = step(std::move(ids), hypothesis.cache, first);
            if (!cache) return std::nullopt;
            const auto choices = likeliestTokens(logits, first ? tokens_.suppressedFirst : tokens_.suppressed, beam + 1);
            if (choices.empty()) return std::nullopt;
            for (const auto& choice : choices) {
                Hypothesis extended{hypothesis.written, hypothesis.logProbability + choice.logProbability, false, *cache};
                if (choice.id == tokens_.endOfText) {
                    extended.ended = true;
                } else {
                    extended.written.push_back(choice.id);
                }
                next.push_back(std::move(extended));
            }
        }
        first = false;
        std::stable_sort(next.begin(), next.end(),
                         [](const Hypothesis& a, const Hypothesis& b) { return a.logProbability > b.logProbability; });
        live.clear();
        for (auto& hypothesis : next) {
            if (live.size() == beam) break;
            if (hypothesis.ended || hypothesis.written.size() >= cap) {
                if (done.size() < beam) done.push_back(std::move(hypothesis));
            } else {
                live.push_back(std::move(hypothesis));
            }
        }
    }
    // Cut short (the cap), the live ones make up the number.
    for (auto& hypothesis : live) {
        if (done.size() < beam) done.push_back(std::move(hypothesis));
    }
    const auto best = std::max_element(done.begin(), done.end(), [](const Hypothesis& a, const Hypothesis& b) {
        return a.mean() < b.mean();
    });
    if (best == done.end()) return std::nullopt;
    evidence_.meanLogProbability = best->mean();
    return best->written;
}

}  // namespace velmora
