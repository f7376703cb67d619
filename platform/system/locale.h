#pragma once

#include "dictation/ports/locale_identifier.h"

namespace velmora {

// The user's current locale from the POSIX environment (LC_ALL, LC_MESSAGES,
// LANG, first non-empty wins): "en_US.UTF-8@euro" gives "en_US". A machine
// with none set, or set to "C" or "POSIX", dictates in American English. Bytes
// that are not UTF-8 become U+FFFD, so the identifier can go into a record.
Locale currentLocale();

}  // namespace velmora
