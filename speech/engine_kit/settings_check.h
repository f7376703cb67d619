#pragma once

#include <initializer_list>
#include <optional>
#include <string>

namespace velmora {

// One rule of a settings struct's `validate()`: whether the field holds it,
// the field's name and the range it must keep to.
struct SettingCheck {
    bool holds;
    const char* field;
    const char* range;  // e.g. "positive"
};

// "<field> must be <range>" for the first check that fails, or none. A NaN
// fails every comparison, so a rule written as the range it keeps refuses it.
inline std::optional<std::string> firstFailedCheck(std::initializer_list<SettingCheck> checks) {
    for (const auto& check : checks) {
        if (!check.holds) return std::string(check.field) + " must be " + check.range;
    }
    return std::nullopt;
}

}  // namespace velmora
