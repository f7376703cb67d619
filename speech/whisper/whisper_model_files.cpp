/*
 * Names the files of a model folder and checks them, either by opening each one or from their
 * status alone. Both checks pair every path with the same constant, which holds that file's size
 * limit, so the limits cannot differ between them. Opening never stops at a bad file: the opened
 * set is returned whole, and the caller has to ask it for a fault before loading anything from it.
 */
#include "speech/whisper/whisper_model_files.h"

#include <array>
#include <cstdint>
#include <utility>

#include "speech/whisper/language_list.h"

namespace velmora {

namespace {

// Several times each real file: Whisper Base's encoder is 23 MB, its
// decoder 54 MB, vocab.json 1 MB, added_tokens.json 35 kB,
// generation_config.json 4 kB. An ONNX file is a protocol buffer that
// begins with its IR version (field 1, a varint: byte 0x08).
constexpr std::uint64_t MiB = 1024 * 1024;
constexpr ModelFileKind encoderKind{512 * MiB, "\x08", 0, "ONNX"};
constexpr ModelFileKind decoderKind{1024 * MiB, "\x08", 0, "ONNX"};
constexpr ModelFileKind vocabularyKind{8 * MiB};
constexpr ModelFileKind addedTokensKind{1 * MiB};
constexpr ModelFileKind generationConfigKind{1 * MiB};
constexpr ModelFileKind languagesKind{64 * 1024};
constexpr ModelFileKind voiceActivityKind{64 * MiB};

}  // namespace

WhisperModelFiles whisperModelIn(const std::filesystem::path& folder) {
    // The order must follow the fields of WhisperModelFiles. Every field is a path, so two swapped
    // entries would still compile and each file would be checked against the wrong kind.
    return {folder / "encoder.onnx",        folder / "decoder.onnx",  folder / "vocab.json",
            folder / "added_tokens.json",   folder / "generation_config.json",
            folder / "languages.txt",       folder / "voice_activity.onnx"};
}

bool holdsWhisperModel(const std::filesystem::path& folder) {
    std::error_code error;
    // The overload with an error code does not throw: a folder that cannot be read counts as
    // holding no model.
    return std::filesystem::exists(whisperModelIn(folder).encoder, error);
}

std::optional<std::set<std::string, std::less<>>> whisperLanguagesIn(const std::filesystem::path& folder) {
    // Opens the list alone, so asking for the languages does not touch the large model files.
    const OpenedModelFile list(whisperModelIn(folder).languages, languagesKind);
    const auto text = list.contents();
    if (!text) return std::nullopt;
    return readLanguageList(*text);
}

std::optional<ModelFileFault> OpenedWhisperModel::fault() const {
    for (const auto* file : {&encoder, &decoder, &vocabulary, &addedTokens, &generationConfig, &languages,
                             &voiceActivity}) {
        if (file->fault()) return file->fault();
    }
    return std::nullopt;
}

OpenedWhisperModel openWhisperModel(const WhisperModelFiles& files) {
    // Braces are evaluated from left to right, in the order of the struct's fields, which again
    // all share one type.
    return {{files.encoder, encoderKind},
            {files.decoder, decoderKind},
            {files.vocabulary, vocabularyKind},
            {files.addedTokens, addedTokensKind},
            {files.generationConfig, generationConfigKind},
            {files.languages, languagesKind},
            {files.voiceActivity, voiceActivityKind}};
}

std::optional<ModelFileFault> whisperModelStatusFault(const WhisperModelFiles& files) {
    // The order is that of OpenedWhisperModel::fault(), so with several bad files both look at the
    // same one first. A file added to the model needs an entry here, in openWhisperModel and in
    // fault().
    const std::array checks{std::pair{&files.encoder, &encoderKind},
                            std::pair{&files.decoder, &decoderKind},
                            std::pair{&files.vocabulary, &vocabularyKind},
                            std::pair{&files.addedTokens, &addedTokensKind},
                            std::pair{&files.generationConfig, &generationConfigKind},
                            std::pair{&files.languages, &languagesKind},
                            std::pair{&files.voiceActivity, &voiceActivityKind}};
    for (const auto& [path, kind] : checks) {
        if (auto fault = modelFileStatusFault(*path, *kind)) return fault;
    }
    return std::nullopt;
}

}  // namespace velmora
