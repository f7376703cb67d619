#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/speech/decoder_settings.h"
#include "platform/speech/model_files.h"

struct ps_decoder_s;

namespace velmora {

class LiveCepstralMean;

// One pocketsphinx decoder, set up from DecoderSettings. Utterances are
// delimited by the engine's own voice activity detection.
class Decoder {
public:
    struct Loaded;
    // Loads the model; slow (about 0.3 s) and only one at a time per process.
    static Loaded load(const ModelFiles& files, const DecoderSettings& settings);

    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool startUtterance();
    bool process(std::span<const std::int16_t> samples);
    // Whether the engine currently hears speech.
    bool inSpeech() const;
    // The best hypothesis of the current utterance, possibly empty.
    std::string hypothesis();
    bool endUtterance();

private:
    Decoder(ps_decoder_s* decoder, const DecoderSettings& settings);

    ps_decoder_s* decoder_;
    std::unique_ptr<LiveCepstralMean> mean_;  // with settings.liveMean only
};

struct Decoder::Loaded {
    std::unique_ptr<Decoder> decoder;
    std::string error;  // when there is no decoder
};

}  // namespace velmora
