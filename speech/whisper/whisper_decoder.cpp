/*
 * Turns a stretch of speech samples into text with a Whisper encoder and a merged decoder. Loading
 * reads the token tables, opens both models, checks that their inputs and outputs fit the code
 * here, and proves them with a trial decode. A decode goes from samples to mel features to the
 * encoder's output, from which a beam search writes tokens; their bytes become text, which stands
 * or falls by the evidence gathered on the way. Evidence, words and heard words are members that
 * each decode resets, so they describe the latest one only.
 */
#include "speech/whisper/whisper_decoder.h"

#include <malloc.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>

#include "speech/recognition/engine_audio.h"
#include "speech/engine_kit/library_messages.h"
#include "speech/engine_kit/merged_decoder.h"
#include "speech/whisper/generation_config.h"
#include "speech/whisper/start_sequence.h"
#include "speech/whisper/whisper_vocabulary.h"

namespace velmora {

namespace {

// These two shape the empty caches of the first step, so they must match the decoder that is
// loaded.
constexpr std::int64_t heads = 8;
constexpr std::int64_t headSize = 64;
// One frame every 160 samples (LogMel::hopSamples) at 16 kHz.
constexpr std::size_t framesPerSecond = 100;

std::optional<std::string> contentsOf(const OpenedModelFile& file) { return file.contents(); }

std::string withoutOuterSpaces(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A token of ASCII marks alone (".", ",", " -") says nothing of how well
// the model heard a word's sounds.
bool onlyMarks(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) {
        return static_cast<unsigned char>(byte) < 0x80 && !std::isalnum(static_cast<unsigned char>(byte));
    });
}

// Empty for an id beyond the table, which special tokens may have. A negative id turns into a huge
// index and is caught by the same comparison.
const std::string& bytesOf(const std::vector<std::string>& bytes, std::int32_t id) {
    static const std::string none;
    return static_cast<std::size_t>(id) < bytes.size() ? bytes[static_cast<std::size_t>(id)] : none;
}

// Whether the decoder's cross-attention takes a cache of one row for a batch
// of any number (set-up edits the exported graph so, and says so in its
// metadata): every hypothesis of a beam then shares one cache.
bool crossAttentionBroadcasts(const OnnxSession& decoder) {
    return decoder.metadataValue("velmora.cross_attention") == "broadcasts";
}

}  // namespace

// The small token files come first, so a damaged one or a language the model lacks is reported
// before the two models are opened. On any fault the result holds no decoder, only a message.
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
    // Models differ in what they call this token; one of the two names must be there, since the
    // evidence rests on its probability.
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
    // One entry for each id up to the largest that is marked below: with 10 vocabulary entries and
    // an added token of id 12 the table has 13, and every index below stays inside it.
    tokens.suppressed.assign(static_cast<std::size_t>(largest) + 1, false);
    for (const auto& [name, id] : *added) {
        // Strictly greater: the end of text itself must stay choosable here, because writing it is
        // how a hypothesis ends.
        if (id > tokens.endOfText) tokens.suppressed[static_cast<std::size_t>(id)] = true;
        // Without bytes an added token leaves no trace in the text, even if one is written.
        if (id < static_cast<std::int32_t>(tokens.bytes.size())) tokens.bytes[static_cast<std::size_t>(id)].clear();
    }
    if (static_cast<std::size_t>(tokens.endOfText) < tokens.bytes.size()) {
        tokens.bytes[static_cast<std::size_t>(tokens.endOfText)].clear();
    }
    for (const auto id : config->suppressTokens) tokens.suppressed[static_cast<std::size_t>(id)] = true;
    // Copied only now, so that the first position also refuses everything refused later.
    tokens.suppressedFirst = tokens.suppressed;
    for (const auto id : config->beginSuppressTokens) tokens.suppressedFirst[static_cast<std::size_t>(id)] = true;

    std::string error;
    auto encoder = OnnxSession::open(model.encoder.descriptorPath(), runtime.threads, error);
    auto decoder = encoder ? OnnxSession::open(model.decoder.descriptorPath(), runtime.threads, error) : nullptr;
    // Expects these two inputs ahead of the caches, the order in which generate() passes them.
    const auto layers = decoder ? mergedDecoderLayers(*decoder, {"input_ids", "encoder_hidden_states"}) : std::nullopt;
    // decode() passes the encoder's names as fixed strings, and generate() keeps one row of
    // cross-attention cache whatever the number of hypotheses, so a model that differs in either
    // is refused here rather than at the first decode.
    if (!encoder || !decoder || !layers || !crossAttentionBroadcasts(*decoder) ||
        encoder->inputNames() != std::vector<std::string>{"input_features"} ||
        encoder->outputNames() != std::vector<std::string>{"last_hidden_state"}) {
        return {nullptr, "The speech model in " + folder + " could not be loaded."};
    }
    std::unique_ptr<WhisperDecoder> loaded(
        new WhisperDecoder(std::move(encoder), std::move(decoder), std::move(tokens), settings));
    loaded->layers_ = *layers;
    // Half a second of a faint tone, decoded once as a trial: it shows a mismatch that names alone
    // do not, such as other cache shapes. Only a failed run counts; an empty text is a success.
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

// None when the model could not be run, an empty string when its words do not stand, the text
// otherwise. The evidence is complete only after generate() and the two text measures, so
// wordsStand() has to come after both.
std::optional<std::string> WhisperDecoder::decode(std::span<const float> samples) {
    // Cleared before anything can fail, so that a failed decode does not leave the previous one's
    // results behind.
    evidence_ = {};
    words_.clear();
    heard_.clear();
    // The speech alone, for the token cap; `heard` below adds the opening silence, for the window.
    const double seconds = static_cast<double>(samples.size()) / engineSampleRate;
    std::vector<float> audio(static_cast<std::size_t>(settings_.openingSilenceSeconds * engineSampleRate), 0.0f);
    audio.insert(audio.end(), samples.begin(), samples.end());
    const double heard = static_cast<double>(audio.size()) / engineSampleRate;
    // Whole seconds, padding included: with 0.5 s of opening silence, 3.2 s of speech and 1 s of
    // padding, 4.7 rounds up to 5, which is 500 frames. Audio beyond the longest window is cut by
    // features().
    const double window = std::min(settings_.longestWindowSeconds, std::ceil(heard + settings_.windowPaddingSeconds));
    // At least one second, since features() needs a frame count above zero.
    const std::size_t frames = static_cast<std::size_t>(std::max(1.0, window)) * framesPerSecond;
    auto features = logMel_.features(audio, frames);
    if (features.empty()) return std::nullopt;
    const std::array<std::int64_t, 3> shape{1, LogMel::bins, static_cast<std::int64_t>(frames)};
    // The tensor lies over `features`, which therefore has to live until the encoder has run.
    auto input = encoder_->tensor(std::span<float>(features), shape);
    if (!input) return std::nullopt;
    const std::array<const char*, 1> inputName{"input_features"};
    const std::array<const char*, 1> outputName{"last_hidden_state"};
    const std::array<const OrtValue*, 1> inputs{input.get()};
    auto hidden = encoder_->run(inputName, inputs, outputName);
    if (hidden.empty()) return std::nullopt;
    const auto generated = generate(hidden[0].get(), tokenCap(seconds, settings_));
    if (!generated) return std::nullopt;

    // The bytes are joined before they are read as UTF-8, because one character may be split
    // between two tokens.
    std::string bytes;
    for (const auto id : generated->ids) bytes += bytesOf(tokens_.bytes, id);
    const std::string text = withoutOuterSpaces(utf8TextOf(bytes));
    // Kept even when the words are refused below; heard_ is filled only when they stand.
    words_ = text;
    evidence_.compressionRatio = compressionRatioOf(text);
    evidence_.soundLabel = isSoundLabel(text);
    if (!wordsStand(evidence_, settings_)) return std::string();
    heard_ = heardWords(*generated);
    return text;
}

// Groups tokens into words, a new one at each token that begins with a space: " of", " cl", "ubs"
// give "of" and "clubs". One unlikely token makes its whole word doubtful. Text written without
// spaces comes out as a single word.
std::vector<HeardWord> WhisperDecoder::heardWords(const Generated& generated) const {
    std::vector<HeardWord> heard;
    std::string bytes;
    bool doubtful = false;
    const auto endWord = [&] {
        auto written = withoutOuterSpaces(utf8TextOf(bytes));
        if (!written.empty()) heard.push_back({std::move(written), doubtful});
        bytes.clear();
        doubtful = false;
    };
    for (std::size_t i = 0; i < generated.ids.size(); ++i) {
        const auto& piece = bytesOf(tokens_.bytes, generated.ids[i]);
        // Special tokens have no bytes, and front() may not be called on an empty string.
        if (piece.empty()) continue;
        // Closes the word before this piece. At the very first piece there is none, and the empty
        // text is not kept.
        if (piece.front() == ' ') endWord();
        bytes += piece;
        doubtful = doubtful ||
                   (!onlyMarks(piece) && generated.logProbabilities[i] < settings_.doubtfulWordLogProbability);
    }
    // No space follows the last word, so it is closed here.
    endWord();
    return heard;
}

// Writes the tokens for one encoder output, which it only borrows. None when a step fails or no
// token can be chosen. It also records the no-speech probability and the mean log probability in
// evidence_.
std::optional<WhisperDecoder::Generated> WhisperDecoder::generate(OrtValue* hidden, std::size_t cap) {
    const auto names = mergedDecoderNames(*decoder_, layers_);
    // A past of length 0: the first step takes cache inputs like any other, but nothing has come
    // before it.
    const std::array<std::int64_t, 4> emptyShape{1, heads, 0, headSize};
    std::span<float> nothing;
    std::vector<OrtValuePtr> selfCache, crossCache;
    // Two tensors for each layer: the key at 2 * layer, the value at 2 * layer + 1.
    for (std::size_t i = 0; i < 2 * layers_; ++i) {
        selfCache.push_back(decoder_->tensor(nothing, emptyShape));
        crossCache.push_back(decoder_->tensor(nothing, emptyShape));
        if (!selfCache.back() || !crossCache.back()) return std::nullopt;
    }
    const std::array<std::int64_t, 1> flagShape{1};

    // One step of the decoder for a batch of `rows` hypotheses, `ids` the
    // same number of tokens for each, after the tokens `past` (a cache
    // tensor per layer's key and value, a row each) holds: each row's logits
    // at its last position, and `selfCache` becomes the cache that holds
    // `ids` too. The first step, of one row, makes the cross-attention
    // cache; later steps share its one row among all theirs.
    std::vector<float> logits;
    std::size_t vocabularySize = 0;
    const auto step = [&](std::vector<std::int64_t> ids, std::size_t rows, const std::vector<const OrtValue*>& past,
                          bool first) -> bool {
        const auto length = static_cast<std::int64_t>(ids.size() / rows);
        const std::array<std::int64_t, 2> idShape{static_cast<std::int64_t>(rows), length};
        // False in the first step makes the merged graph compute the cross-attention cache from
        // `hidden`; true makes it use the one passed in. An array, because a tensor needs real
        // bools in memory, which std::vector<bool> does not have.
        std::array<bool, 1> useCache{!first};
        auto idTensor = decoder_->tensor(std::span<std::int64_t>(ids), idShape);
        auto flag = decoder_->tensor(std::span<bool>(useCache), flagShape);
        if (!idTensor || !flag) return false;
        // The inputs match names.inputs by position alone: ids, encoder output, then for each
        // layer the self-attention key and value and the cross-attention key and value, and the
        // flag last.
        std::vector<const OrtValue*> inputs{idTensor.get(), hidden};
        for (std::size_t layer = 0; layer < layers_; ++layer) {
            inputs.push_back(past[2 * layer]);
            inputs.push_back(past[2 * layer + 1]);
            inputs.push_back(crossCache[2 * layer].get());
            inputs.push_back(crossCache[2 * layer + 1].get());
        }
        inputs.push_back(flag.get());
        auto outputs = decoder_->run(names.inputs, inputs, first ? names.allOutputs : names.stepOutputs);
        if (outputs.empty()) return false;
        const auto all = decoder_->floats(outputs[0].get());
        // The shape is checked before it is used, since the offsets below are computed from it.
        if (all.shape.size() != 3 || all.shape[0] != static_cast<std::int64_t>(rows) || all.shape[1] != length ||
            all.shape[2] <= 0) {
            return false;
        }
        vocabularySize = static_cast<std::size_t>(all.shape[2]);
        // Read at the first position, right after the start of transcript, where Whisper places
        // its judgement of silence. Later steps no longer have that position.
        if (first) evidence_.noSpeechProbability = probabilityOf(all.values.first(vocabularySize), tokens_.noSpeech);
        logits.clear();
        for (std::size_t row = 0; row < rows; ++row) {
            // In the first step, with four tokens in one row, this is the fourth block of logits;
            // with two rows of one token, row 1 has the second.
            const auto last = all.values.subspan((row * length + length - 1) * vocabularySize, vocabularySize);
            logits.insert(logits.end(), last.begin(), last.end());
        }
        for (std::size_t layer = 0; layer < layers_; ++layer) {
            // Output 0 is the logits. The first step returns four tensors a layer, so layer 1
            // begins at 5; later steps return only the two of self-attention, so it begins at 3.
            const std::size_t base = first ? 1 + 4 * layer : 1 + 2 * layer;
            // Replacing the old cache frees the tensors `past` may point to, which is why it waits
            // until the run is over.
            selfCache[2 * layer] = std::move(outputs[base]);
            selfCache[2 * layer + 1] = std::move(outputs[base + 1]);
            if (first) {
                crossCache[2 * layer] = std::move(outputs[base + 2]);
                crossCache[2 * layer + 1] = std::move(outputs[base + 3]);
            }
        }
        return true;
    };

    // The next step's cache: the rows of `selfCache` the hypotheses grew
    // from, in their order; the tensors themselves when that is all of them
    // in order (always so for greedy decoding). `rowsKept` holds the copies.
    std::vector<std::vector<float>> rowsKept(2 * layers_);
    // These tensors lie over the memory in rowsKept, so both are declared outside the lambda and
    // outlive the step that reads them.
    std::vector<OrtValuePtr> gathered(2 * layers_);
    const auto pastOf = [&](const std::vector<std::size_t>& parents,
                            std::size_t rowsBefore) -> std::optional<std::vector<const OrtValue*>> {
        std::vector<const OrtValue*> past;
        // With two rows before, parents {0, 1} pass the cache on untouched, while {1, 0}, {0, 0}
        // or {0} need rows copied.
        bool inOrder = parents.size() == rowsBefore;
        for (std::size_t i = 0; i < parents.size(); ++i) inOrder = inOrder && parents[i] == i;
        for (std::size_t t = 0; t < 2 * layers_; ++t) {
            if (inOrder) {
                past.push_back(selfCache[t].get());
                continue;
            }
            const auto cache = decoder_->floats(selfCache[t].get());
            if (cache.shape.size() != 4 || cache.shape[0] != static_cast<std::int64_t>(rowsBefore)) return std::nullopt;
            // The row is the first dimension, so each one is a single unbroken block and can be
            // copied whole.
            const std::size_t rowSize = cache.values.size() / rowsBefore;
            auto& kept = rowsKept[t];
            kept.resize(parents.size() * rowSize);
            for (std::size_t i = 0; i < parents.size(); ++i) {
                const auto row = cache.values.subspan(parents[i] * rowSize, rowSize);
                std::copy(row.begin(), row.end(), kept.begin() + static_cast<std::ptrdiff_t>(i * rowSize));
            }
            auto shape = cache.shape;
            shape[0] = static_cast<std::int64_t>(parents.size());
            gathered[t] = decoder_->tensor(std::span<float>(kept), shape);
            if (!gathered[t]) return std::nullopt;
            past.push_back(gathered[t].get());
        }
        return past;
    };

    // Beam search (greedy with a beam of one): each step extends every live
    // hypothesis by its likeliest tokens, and the likeliest `beamSize` of
    // all go on, decoded together as one batch; one that writes the end of
    // text, or reaches the cap, is done. It ends once `beamSize` are done;
    // the one whose tokens are likeliest on average stands.
    const auto beam = static_cast<std::size_t>(settings_.beamSize);
    struct Hypothesis {
        std::vector<std::int32_t> written;
        double logProbability = 0.0;  // of its tokens, the end of text included once written
        bool ended = false;
        std::vector<double> logProbabilities;  // of each written token
        std::size_t row = 0;  // its row in the batch that last ran: the cache it grew from
        // The end of text counts as a token: two written tokens and the end with a sum of -0.6
        // give -0.2. The sum is divided only for finished hypotheses, which hold at least one
        // token.
        double mean() const { return logProbability / static_cast<double>(written.size() + (ended ? 1 : 0)); }
    };
    std::vector<Hypothesis> live(1), done;
    {
        std::vector<const OrtValue*> past;
        for (const auto& tensor : selfCache) past.push_back(tensor.get());
        // Feeds the start sequence as one row, which fills both caches and leaves the logits for
        // the first written token.
        if (!step({tokens_.start.begin(), tokens_.start.end()}, 1, past, true)) return std::nullopt;
    }
    bool first = true;
    while (true) {
        std::vector<Hypothesis> next;
        for (std::size_t row = 0; row < live.size(); ++row) {
            const auto rowLogits = std::span<const float>(logits).subspan(row * vocabularySize, vocabularySize);
            // One more than the beam, because one of a row's choices may be the end of text; the
            // others still suffice to fill the beam.
            const auto choices =
                likeliestTokens(rowLogits, first ? tokens_.suppressedFirst : tokens_.suppressed, beam + 1);
            // Every token is suppressed, so there is nothing to go on with.
            if (choices.empty()) return std::nullopt;
            for (const auto& choice : choices) {
                Hypothesis extended{live[row].written, live[row].logProbability + choice.logProbability, false,
                                    live[row].logProbabilities, row};
                // The end counts in the probability but is not among the written tokens, so it
                // never reaches the text.
                if (choice.id == tokens_.endOfText) {
                    extended.ended = true;
                } else {
                    extended.written.push_back(choice.id);
                    extended.logProbabilities.push_back(choice.logProbability);
                }
                next.push_back(std::move(extended));
            }
        }
        first = false;
        // All candidates have the same number of tokens at this point, an end included, so their
        // sums compare fairly. Equal sums keep the order of their rows.
        std::stable_sort(next.begin(), next.end(),
                         [](const Hypothesis& a, const Hypothesis& b) { return a.logProbability > b.logProbability; });
        // Taken before the list is cleared: the cache still has one row for each hypothesis that
        // was live in the last step.
        const std::size_t rowsBefore = live.size();
        live.clear();
        for (auto& hypothesis : next) {
            // Finished ones take no place among the live: with a beam of 2 and the order A
            // (ended), B, C, D, A is done, B and C go on and D is dropped.
            if (live.size() == beam) break;
            // A hypothesis at the cap is done without an end of text, so its mean covers the
            // written tokens alone.
            if (hypothesis.ended || hypothesis.written.size() >= cap) {
                if (done.size() < beam) done.push_back(std::move(hypothesis));
            } else {
                live.push_back(std::move(hypothesis));
            }
        }
        if (live.empty() || done.size() >= beam) break;
        std::vector<std::int64_t> ids;
        std::vector<std::size_t> parents;
        for (const auto& hypothesis : live) {
            // Only the newest token is fed; the cache already holds those before it.
            ids.push_back(hypothesis.written.back());
            // Two hypotheses may have grown from the same row, which then appears twice.
            parents.push_back(hypothesis.row);
        }
        const auto past = pastOf(parents, rowsBefore);
        if (!past || !step(std::move(ids), live.size(), *past, false)) return std::nullopt;
    }
    // Cut short (the cap), the live ones make up the number.
    for (auto& hypothesis : live) {
        if (done.size() < beam) done.push_back(std::move(hypothesis));
    }
    // By mean and not by sum, because the finished ones differ in length and a sum would favour
    // the short. Of equal means the one finished first wins.
    const auto best = std::max_element(done.begin(), done.end(), [](const Hypothesis& a, const Hypothesis& b) {
        return a.mean() < b.mean();
    });
    if (best == done.end()) return std::nullopt;
    evidence_.meanLogProbability = best->mean();
    // Moved out of `done`, so the mean had to be read before.
    return Generated{std::move(best->written), std::move(best->logProbabilities)};
}

}  // namespace velmora
