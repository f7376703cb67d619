/*
 * Turns the JSON text of a generation config into checked token ids, all or nothing: one missing
 * or malformed field refuses the whole. Small helpers read single ids and lists of them, and the
 * reader fills the result only from values that passed.
 */
#include "speech/whisper/generation_config.h"

#include <nlohmann/json.hpp>

namespace velmora {

namespace {

// WhisperDecoder sizes its suppression tables by the largest id, so this limit also bounds their
// memory.
constexpr std::int64_t idLimit = 1 << 17;

bool isId(const nlohmann::json& value) {
    // Read as 64 bits, so that a large number is refused here rather than cut to a 32-bit id that
    // looks valid.
    return value.is_number_integer() && value.get<std::int64_t>() >= 0 && value.get<std::int64_t>() < idLimit;
}

std::optional<std::int32_t> idAt(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !isId(*found)) return std::nullopt;
    return found->get<std::int32_t>();
}

std::optional<std::vector<std::int32_t>> idsAt(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) return std::nullopt;
    std::vector<std::int32_t> ids;
    for (const auto& value : *found) {
        if (!isId(value)) return std::nullopt;
        ids.push_back(value.get<std::int32_t>());
    }
    return ids;
}

}  // namespace

std::optional<GenerationConfig> readGenerationConfig(std::string_view json) {
    // With exceptions off, a syntax error comes back as a discarded value.
    const auto parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    GenerationConfig config;
    const auto start = idAt(parsed, "decoder_start_token_id");
    const auto end = idAt(parsed, "eos_token_id");
    const auto noTimestamps = idAt(parsed, "no_timestamps_token_id");
    auto suppress = idsAt(parsed, "suppress_tokens");
    auto beginSuppress = idsAt(parsed, "begin_suppress_tokens");
    const auto tasks = parsed.find("task_to_id");
    const auto languages = parsed.find("lang_to_id");
    if (!start || !end || !noTimestamps || !suppress || !beginSuppress || tasks == parsed.end() ||
        !tasks->is_object() || languages == parsed.end() || !languages->is_object()) {
        return std::nullopt;
    }
    const auto transcribe = idAt(*tasks, "transcribe");
    if (!transcribe) return std::nullopt;
    for (const auto& [name, id] : languages->items()) {
        constexpr std::string_view open = "<|", close = "|>";
        const std::string_view written = name;
        // The length must exceed the four characters of the brackets, so "<||>", which names no
        // language, is refused.
        if (!isId(id) || written.size() <= open.size() + close.size() || !written.starts_with(open) ||
            !written.ends_with(close)) {
            return std::nullopt;
        }
        // "<|de|>" is 6 characters long: 2 from the third on leave "de".
        config.languageTokens.emplace(written.substr(2, written.size() - 4), id.get<std::int32_t>());
    }
    config.startOfTranscript = *start;
    config.endOfText = *end;
    config.transcribe = *transcribe;
    config.noTimestamps = *noTimestamps;
    config.suppressTokens = std::move(*suppress);
    config.beginSuppressTokens = std::move(*beginSuppress);
    return config;
}

}  // namespace velmora
