/*
 * Picks the reader for a model definition by its first four bytes and holds the base phone check
 * for both layouts. The binary reader reopens the path itself; the text reader is handed the whole
 * content.
 */
#include "speech/pocketsphinx/model_definition.h"

#include <algorithm>

#include "speech/pocketsphinx/model_bytes.h"
#include "speech/pocketsphinx/model_definition_formats.h"

namespace velmora {

std::string basePhonesFault(const std::vector<std::string>& basePhones) {
    if (!std::is_sorted(basePhones.begin(), basePhones.end())) return "lists its base phones out of order";
    // Binary search needs the order established just above. An empty list counts as sorted and
    // fails here.
    if (!std::binary_search(basePhones.begin(), basePhones.end(), std::string("SIL"))) {
        return "has no silence phone";
    }
    return {};
}

Checked<ModelDefinition> readModelDefinition(const std::filesystem::path& path) {
    const auto start = readFilePart(path, 0, 4);
    if (!start) return Checked<ModelDefinition>::failed("cannot be read");
    // The second tag is the first with its bytes reversed. Files shorter than four bytes match
    // neither and go to the text reader.
    if (start->text() == "BMDF" || start->text() == "FDMB") return readBinaryModelDefinition(path);
    const auto text = readWholeFile(path);
    if (!text) return Checked<ModelDefinition>::failed("cannot be read");
    return readTextModelDefinition(text->text());
}

}  // namespace velmora
