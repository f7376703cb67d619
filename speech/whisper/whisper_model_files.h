#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "speech/engine_kit/opened_model_file.h"

namespace velmora {

// The files of the multilingual model folder: Whisper's encoder and merged
// decoder (ONNX), its vocabulary, special tokens and generation config, the
// languages it serves, and the voice activity detector.
struct WhisperModelFiles {
    std::filesystem::path encoder;
    std::filesystem::path decoder;
    std::filesystem::path vocabulary;
    std::filesystem::path addedTokens;
    std::filesystem::path generationConfig;
    std::filesystem::path languages;
    std::filesystem::path voiceActivity;

    bool operator==(const WhisperModelFiles&) const = default;
};

WhisperModelFiles whisperModelIn(const std::filesystem::path& folder);
// Whether a model folder is a multilingual one: it holds the encoder.
bool holdsWhisperModel(const std::filesystem::path& folder);
// The languages the folder's list names; none when the list is missing,
// too large or not a list.
std::optional<std::set<std::string, std::less<>>> whisperLanguagesIn(const std::filesystem::path& folder);

// The files opened and checked, each once, as for the English model.
struct OpenedWhisperModel {
    OpenedModelFile encoder;
    OpenedModelFile decoder;
    OpenedModelFile vocabulary;
    OpenedModelFile addedTokens;
    OpenedModelFile generationConfig;
    OpenedModelFile languages;
    OpenedModelFile voiceActivity;

    // The first file's fault, in the order above; none when all are open.
    std::optional<ModelFileFault> fault() const;
};
OpenedWhisperModel openWhisperModel(const WhisperModelFiles& files);

// The same checks from the files' status alone, for the probe.
std::optional<ModelFileFault> whisperModelStatusFault(const WhisperModelFiles& files);

}  // namespace velmora
