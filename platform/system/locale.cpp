/*
 * Cuts the first non-empty locale variable down to a bare identifier, then replaces invalid bytes
 * last of all.
 */
#include "platform/system/locale.h"

#include <cstdlib>

#include "text/unicode_text.h"

namespace velmora {
namespace {

const char* firstSet(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return nullptr;
}

}  // namespace

Locale currentLocale() {
    const char* value = firstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
    std::string identifier = value != nullptr ? value : "";
    // language[_territory][.codeset][@modifier]: keep language and territory
    identifier = identifier.substr(0, identifier.find_first_of(".@"));
    // Tested after the cut, so "C.UTF-8" falls back as "C" does, and so does "@euro", of which the
    // cut leaves nothing.
    if (identifier.empty() || identifier == "C" || identifier == "POSIX") identifier = "en_US";
    return Locale{validUtf8(identifier)};
}

}  // namespace velmora
