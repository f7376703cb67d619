#include "app/options.h"

#include <algorithm>

namespace velmora {

Options settleOptions(const std::vector<std::string>& arguments, Locale current) {
    Options options{std::move(current), false};
    const auto localeOption = std::find(arguments.begin(), arguments.end(), "--locale");
    if (localeOption != arguments.end() && std::next(localeOption) != arguments.end()) {
        options.locale = Locale{*std::next(localeOption)};
    }
    options.probe = std::find(arguments.begin(), arguments.end(), "--probe") != arguments.end();
    return options;
}

}  // namespace velmora
