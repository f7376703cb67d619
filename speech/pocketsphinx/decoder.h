#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "speech/engine_kit/loaded.h"
#include "speech/pocketsphinx/cepstral_mean.h"
#include "speech/pocketsphinx/decoder_settings.h"
#include "speech/pocketsphinx/pocketsphinx_model_files.h"

struct ps_decoder_s;

namespace velmora {

class WholeUtterancePass;

// One pocketsphinx decoder, set up from DecoderSettings. Utterances are
// delimited by the engine's own voice activity detection. Used by one thread
// at a time: the engine keeps state in its language model even while scoring.
class Decoder {
public:
    // Loads the model from its opened files, after checking their structure;
    // slow (about 0.3 s) and only one at a time per process. The libraries'
    // messages must be silenced first (asserted).
    static Loaded<Decoder> load(const OpenedPocketsphinxModel& model, const DecoderSettings& settings);

    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool startUtterance();
    // While the live mean learns, frame by frame with the mean updated after
    // each, so the words do not depend on how the audio was cut into pieces.
    bool process(std::span<const std::int16_t> samples);
    // Drops what the current utterance has decoded, the frames it added to
    // the cepstral mean included, and decodes `samples` in its place.
    bool restartUtterance(std::span<const std::int16_t> samples);
    // Samples between the starts of two frames.
    std::size_t frameShift() const { return frameShift_; }
    // Whether the engine currently hears speech.
    bool inSpeech() const;
    // The best hypothesis of the current utterance, possibly empty.
    std::string hypothesis();
    bool endUtterance();

    // Whether ended utterances are decoded a second time (settings.secondPass).
    bool decodesTwice() const { return wholePass_ != nullptr; }
    // The second pass over an ended utterance's audio, between two streaming
    // utterances: its words, or none on an engine error or once `stopped`
    // returns true.
    std::optional<std::string> decodeWhole(std::span<const std::int16_t> samples,
                                           const std::function<bool()>& stopped);

private:
    Decoder(ps_decoder_s* decoder, std::unique_ptr<WholeUtterancePass> wholePass, const DecoderSettings& settings);

    ps_decoder_s* decoder_;
    std::size_t frameShift_ = 0;
    CepstralMeanState meanAtUtteranceStart_;
    std::unique_ptr<LiveCepstralMean> mean_;  // with settings.liveMean only
    std::unique_ptr<WholeUtterancePass> wholePass_;  // with settings.secondPass only
};

}  // namespace velmora
