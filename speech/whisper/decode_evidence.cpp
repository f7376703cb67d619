/*
 * Gauges how far a decode's words can be believed, from its text and from the model's own
 * probabilities. The two text measures fill in the evidence, and the last function weighs it all
 * against the settings.
 */
#include "speech/whisper/decode_evidence.h"

#include <utf8proc.h>
#include <zlib.h>

#include <vector>

namespace velmora {

double compressionRatioOf(std::string_view text) {
    if (text.empty()) return 1.0;
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> packed(size);
    if (compress(packed.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size())) !=
            Z_OK ||
        size == 0) {
        // A text that cannot be packed counts like an empty one: 1.0, no sign of repetition.
        return 1.0;
    }
    return static_cast<double>(text.size()) / static_cast<double>(size);
}

bool isSoundLabel(std::string_view text) {
    auto rest = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    auto left = static_cast<utf8proc_ssize_t>(text.size());
    int letters = 0;
    while (left > 0) {
        utf8proc_int32_t character = 0;
        const auto length = utf8proc_iterate(rest, left, &character);
        // Broken UTF-8 gives a negative length, and the text is then no label.
        if (length <= 0) return false;
        rest += length;
        left -= length;
        const auto category = utf8proc_category(character);
        if (category == UTF8PROC_CATEGORY_LL) return false;
        // Digits, marks and spaces neither count nor refuse: "MUZIEK." has six letters and passes,
        // "OK!" has two and does not.
        if (category == UTF8PROC_CATEGORY_LU || category == UTF8PROC_CATEGORY_LO) ++letters;
    }
    return letters >= 4;
}

bool wordsStand(const DecodeEvidence& evidence, const WhisperSettings& settings) {
    // Only a probability between the two limits lets the other evidence decide.
    if (evidence.noSpeechProbability > settings.noSpeechCeiling) return false;
    if (evidence.noSpeechProbability <= settings.doubtfulNoSpeech) return true;
    return evidence.meanLogProbability >= settings.lowestMeanLogProbability &&
           evidence.compressionRatio <= settings.highestCompressionRatio && !evidence.soundLabel;
}

}  // namespace velmora
