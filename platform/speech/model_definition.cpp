/*
 * Loads a model definition whole and picks the binary or text reader by its first four bytes; also
 * holds the base phone rules for those readers.
 */
#include "platform/speech/model_definition.h"

#include <algorithm>

#include "platform/speech/model_bytes.h"
#include "platform/speech/model_definition_formats.h"

namespace velmora {

std::string basePhonesFault(const std::vector<std::string>& basePhones) {
    if (!std::is_sorted(basePhones.begin(), basePhones.end())) return "lists its base phones out of order";
    // Binary search is valid only because the order was checked just before. An empty list passes
    // that check and fails here.
    if (!std::binary_search(basePhones.begin(), basePhones.end(), std::string("SIL"))) {
        return "has no silence phone";
    }
    return {};
}

Checked<ModelDefinition> readModelDefinition(const std::filesystem::path& path) {
    const auto bytes = readWholeFile(path);
    if (!bytes) return Checked<ModelDefinition>::failed("cannot be read");
    // A file shorter than four bytes matches neither marker and goes to the text reader.
    const std::string_view start(reinterpret_cast<const char*>(bytes->data()), std::min<std::size_t>(bytes->size(), 4));
    if (start == "BMDF" || start == "FDMB") return readBinaryModelDefinition(*bytes);
    return readTextModelDefinition(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace velmora
