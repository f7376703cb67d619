/*
 * Opens the Whisper model found in a folder and loads its decoder for one language, which stays
 * null when loading gives none.
 */
#include "tests/speech/whisper/whisper_decoding.h"

namespace velmora::testing {

WhisperDecoding::WhisperDecoding(std::string_view language, const MultilingualSettings& settings,
                                 const std::filesystem::path& folder)
    : model_(openWhisperModel(whisperModelIn(folder))), settings_(settings) {
    decoder_ = WhisperDecoder::load(model_, language, settings.whisper, settings.neural.runtime).part;
}

}  // namespace velmora::testing
