#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "speech/engine_kit/loaded.h"
#include "speech/engine_kit/ort_session.h"
#include "speech/engine_kit/token_choice.h"
#include "speech/streaming/neural_settings.h"
#include "speech/streaming/segment_decoder.h"
#include "speech/whisper/decode_evidence.h"
#include "speech/whisper/log_mel.h"
#include "speech/whisper/whisper_model_files.h"
#include "speech/whisper/whisper_settings.h"

namespace velmora {

// Whisper on ONNX Runtime: each decode is one whole stretch of audio, in the
// language given (never detected, never translated), with punctuation and
// capitals. The log-mel front end, the encoder over a window a little
// longer than the audio, then greedy or beam decoding with the merged
// decoder's cache (a beam's hypotheses run as one batch), the generation
// config's suppressed tokens never written; a decode the model itself doubts
// (no speech, or unsure words) gives no words.
// Used on one thread.
class WhisperDecoder final : public SegmentDecoder {
public:
    // Loads the model from the opened files (none with a fault) for the
    // language ("de"), and decodes a faint tone once, so a model that loads
    // but cannot decode fails here. The libraries' messages must be silenced
    // first (asserted).
    static Loaded<WhisperDecoder> load(const OpenedWhisperModel& model, std::string_view language,
                                       const WhisperSettings& settings, const RuntimeSettings& runtime);

    std::optional<std::string> decode(std::span<const float> samples) override;
    std::vector<HeardWord> lastHeardWords() const override { return heard_; }

    // What the last decode said of its words, whether they stood or not.
    const DecodeEvidence& lastEvidence() const { return evidence_; }
    // The last decode's words before the rule on them.
    const std::string& lastWords() const { return words_; }

private:
    struct Tokens {
        std::vector<std::string> bytes;  // by id; empty for special tokens
        std::array<std::int32_t, 4> start{};
        std::int32_t endOfText = 0;
        std::int32_t noSpeech = 0;
        std::vector<bool> suppressed;       // at every step
        std::vector<bool> suppressedFirst;  // at the first step too
    };
    WhisperDecoder(std::unique_ptr<OnnxSession> encoder, std::unique_ptr<OnnxSession> decoder, Tokens tokens,
                   const WhisperSettings& settings);
    struct Generated {
        std::vector<std::int32_t> ids;
        std::vector<double> logProbabilities;  // of each
    };
    // The decoder's tokens, none when the decoder failed.
    std::optional<Generated> generate(OrtValue* hidden, std::size_t cap);
    // The words of the tokens, each doubtful by the settings' bound.
    std::vector<HeardWord> heardWords(const Generated& generated) const;

    std::unique_ptr<OnnxSession> encoder_;
    std::unique_ptr<OnnxSession> decoder_;
    Tokens tokens_;
    WhisperSettings settings_;
    LogMel logMel_;
    std::size_t layers_ = 0;
    DecodeEvidence evidence_;
    std::string words_;
    std::vector<HeardWord> heard_;
};

}  // namespace velmora
