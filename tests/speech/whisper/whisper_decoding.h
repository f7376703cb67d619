#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "speech/whisper/whisper_decoder.h"
#include "speech/whisper/whisper_recognition.h"
#include "tests/speech/support/streamed_decoding.h"

namespace velmora::testing {

// The multilingual engine's decoder for one language, loaded once from the
// model in `folder` (by default the one set-up unpacked).
class WhisperDecoding final : public StreamedDecoding {
public:
    explicit WhisperDecoding(std::string_view language, const MultilingualSettings& settings = {},
                             const std::filesystem::path& folder = VELMORA_MULTILINGUAL_MODEL);

    bool loaded() const override { return decoder_ != nullptr; }
    WhisperDecoder& decoder() { return *decoder_; }

protected:
    SegmentDecoder& segmentDecoder() override { return *decoder_; }
    const OpenedModelFile& voiceActivity() const override { return model_.voiceActivity; }
    const NeuralSettings& neuralSettings() const override { return settings_.neural; }

private:
    OpenedWhisperModel model_;
    MultilingualSettings settings_;
    std::unique_ptr<WhisperDecoder> decoder_;
};

}  // namespace velmora::testing
