#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace velmora::testing {

// Debian's US English model, which the model tests build their folders from.
inline const std::filesystem::path debianModel = "/usr/share/pocketsphinx/model/en-us";
// The neural English model, as the build unpacked it.
inline const std::filesystem::path englishNeuralModel = VELMORA_ENGLISH_MODEL;
// The multilingual model, as set-up made it.
inline const std::filesystem::path multilingualModel = VELMORA_MULTILINGUAL_MODEL;

// multilingual: the folder is velmora-speech/models/multilingual, serving the
// languages the build's model lists (a German locale, "de_DE", then finds it
// before the build's own).
enum class LinkedEngine { pocketsphinx, neural, multilingual };

// A model folder for the locale "xx_XX" in a private $XDG_DATA_HOME, made of
// links to Debian's English model or to the neural English model, so a test
// can break one part of it without touching the original. $XDG_DATA_HOME is
// restored, and the folder removed, on destruction.
class LinkedModel {
public:
    explicit LinkedModel(LinkedEngine engine = LinkedEngine::pocketsphinx);
    ~LinkedModel();
    LinkedModel(const LinkedModel&) = delete;
    LinkedModel& operator=(const LinkedModel&) = delete;

    // The folder velmora-speech/models/xx_XX, holding acoustic/,
    // language.lm.bin and dictionary.dict, or the neural model's files.
    const std::filesystem::path& folder() const { return folder_; }

    // Replaces the link at `part` (relative to the folder, e.g.
    // "acoustic/mdef") by a copy of its target that `change` has altered.
    // The change may replace the bytes whole.
    void damage(const std::string& part, const std::function<void(std::string& bytes)>& change) const;
    // Replaces the link at `part` by a huge sparse file of `bytes` that begins
    // with the real file's first 64 KiB (its header): next to no disk space,
    // but a reader that reads it whole needs that much memory.
    void replaceBySparseFile(const std::string& part, std::uint64_t bytes) const;
    // Replaces the link at `part` by a FIFO that no one writes.
    void replaceByFifo(const std::string& part) const;

private:
    std::filesystem::path dataHome_;
    std::filesystem::path folder_;
    std::optional<std::string> savedDataHome_;
};

}  // namespace velmora::testing
