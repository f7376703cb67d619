#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "speech/whisper/whisper_recognition.h"
#include "speech/whisper/whisper_decoder.h"

namespace velmora::testing {

// The multilingual engine's decoder for one language, loaded once from the
// model set-up unpacked, decoding 16 kHz audio streamed (as a dictation
// hears it, on a virtual clock) and whole.
class WhisperDecoding {
public:
    explicit WhisperDecoding(std::string_view language, const MultilingualSettings& settings = {});

    bool loaded() const { return decoder_ != nullptr; }
    // The final transcript, "(failed)" when the decoder failed.
    std::string streamed(std::span<const float> samples);
    std::string whole(std::span<const float> samples);
    WhisperDecoder& decoder() { return *decoder_; }

private:
    OpenedWhisperModel model_;
    MultilingualSettings settings_;
    std::unique_ptr<WhisperDecoder> decoder_;
};

}  // namespace velmora::testing
