/*
 * Looks for each option in a separate search, so their order does not matter.
 */
#include "app/options.h"

#include <algorithm>

#include "text/unicode_text.h"

namespace velmora {

Options settleOptions(const std::vector<std::string>& arguments, Locale current) {
    Options options{std::move(current), false};
    const auto localeOption = std::find(arguments.begin(), arguments.end(), "--locale");
    // A "--locale" with nothing after it leaves `current` in place.
    if (localeOption != arguments.end() && std::next(localeOption) != arguments.end()) {
        options.locale = Locale{validUtf8(*std::next(localeOption))};
    }
    options.probe = std::find(arguments.begin(), arguments.end(), "--probe") != arguments.end();
    return options;
}

}  // namespace velmora
