#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <type_traits>

namespace velmora {

// A settings struct names each of its fields once, in a static `fields()`
// that returns, in order, a tuple of its fields (name, member and the range
// it must keep to) and its parts (settings structs it holds, whose fields
// count as its own in their place). From that list come `validate()`
// (settingsFault), setting a field by its name (setSetting) and the settings
// as text (settingsText). A field's name is unique across a struct and its
// parts, so its name alone finds it.
//
//   static constexpr auto fields() {
//       using namespace setting_fields;
//       return std::tuple{PartOf{&S::partials}, field("pauseSeconds", &S::pauseSeconds, above(0))};
//   }
namespace setting_fields {

// One end of a number's range.
struct End {
    double value;
    bool closed;                    // the value itself is in the range
    const char* spelled = nullptr;  // how a fault names the value; its digits when none
};

// The numbers from `lower` on, up to `upper` when there is one. NaN is in none.
struct Range {
    End lower;
    std::optional<End> upper;

    constexpr Range below(double value, const char* spelled = nullptr) const {
        return {lower, End{value, false, spelled}};
    }
    constexpr Range atMost(double value) const { return {lower, End{value, true}}; }
};

constexpr Range above(double value) { return {{value, false}, std::nullopt}; }
constexpr Range atLeast(double value) { return {{value, true}, std::nullopt}; }

// Longer than another field of the same struct.
template <typename Settings, typename Value>
struct LongerThan {
    Value Settings::*other;
};
template <typename Settings, typename Value>
LongerThan(Value Settings::*) -> LongerThan<Settings, Value>;

// Any value of the field's type (a switch).
struct AnyValue {};

template <typename Settings, typename Value, typename Kept>
struct Field {
    const char* name;
    Value Settings::*member;
    Kept range;
};

template <typename Settings, typename Value, typename Kept = AnyValue>
constexpr Field<Settings, Value, Kept> field(const char* name, Value Settings::*member, Kept range = {}) {
    return {name, member, range};
}

// A settings struct this one holds, whose fields count as its own.
template <typename Settings, typename Part>
struct PartOf {
    Part Settings::*member;
};
template <typename Settings, typename Part>
PartOf(Part Settings::*) -> PartOf<Settings, Part>;

}  // namespace setting_fields

namespace setting_fields_detail {

using namespace setting_fields;

template <typename Settings, typename Visit>
bool anyField(Settings& settings, Visit& visit);

template <typename Settings, typename Owner, typename Part, typename Visit>
bool anyFieldOf(Settings& settings, const PartOf<Owner, Part>& part, Visit& visit) {
    return anyField(settings.*part.member, visit);
}

template <typename Settings, typename Owner, typename Value, typename Kept, typename Visit>
bool anyFieldOf(Settings& settings, const Field<Owner, Value, Kept>& field, Visit& visit) {
    return visit(settings, field);
}

// Calls `visit(owner, field)` for each field of `settings` and its parts, in
// their order, until one call returns true; whether one did. `owner` is the
// struct that holds the field (`settings` or a part), const as `settings` is.
template <typename Settings, typename Visit>
bool anyField(Settings& settings, Visit& visit) {
    return std::apply([&](const auto&... entries) { return (anyFieldOf(settings, entries, visit) || ...); },
                      std::remove_const_t<Settings>::fields());
}

inline std::string valueText(bool value) { return value ? "true" : "false"; }

// The shortest digits that read back as the same number.
template <typename Number>
std::string valueText(Number value) {
    char digits[32];
    return {digits, std::to_chars(digits, digits + sizeof digits, value).ptr};
}

inline bool parsed(std::string_view text, bool& value) {
    if (text != "true" && text != "false") return false;
    value = text == "true";
    return true;
}

template <typename Number>
bool parsed(std::string_view text, Number& value) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    value = number;
    return true;
}

template <typename Owner, typename Value>
bool holds(const Range& range, const Owner&, Value value) {
    const bool fromLower = range.lower.closed ? value >= range.lower.value : value > range.lower.value;
    if (!range.upper) return fromLower;
    return fromLower && (range.upper->closed ? value <= range.upper->value : value < range.upper->value);
}

template <typename Owner, typename Value>
bool holds(const LongerThan<Owner, Value>& range, const Owner& owner, Value value) {
    return value > owner.*range.other;
}

inline std::string spelled(const End& end) { return end.spelled ? end.spelled : valueText(end.value); }

template <typename Owner>
std::string words(const Range& range, const Owner&) {
    const auto lower = spelled(range.lower);
    if (!range.upper) {
        if (range.lower.closed) return "at least " + lower;
        return range.lower.value == 0 ? "positive" : "above " + lower;
    }
    const auto upper = spelled(*range.upper);
    if (!range.lower.closed && !range.upper->closed) return "between " + lower + " and " + upper;
    if (range.lower.closed && range.upper->closed) return "from " + lower + " to " + upper;
    return (range.lower.closed ? "at least " : "above ") + lower + " and " +
           (range.upper->closed ? "at most " : "below ") + upper;
}

template <typename Owner, typename Value>
std::string words(const LongerThan<Owner, Value>& range, const Owner& owner) {
    std::string other;
    auto find = [&](const auto&, const auto& field) {
        if constexpr (std::is_same_v<decltype(field.member), Value Owner::*>) {
            if (field.member == range.other) other = field.name;
        }
        return !other.empty();
    };
    anyField(owner, find);
    return "longer than " + other;
}

}  // namespace setting_fields_detail

// "<field> must be <range>" for the first field out of its range, or none.
template <typename Settings>
std::optional<std::string> settingsFault(const Settings& settings) {
    namespace detail = setting_fields_detail;
    std::optional<std::string> fault;
    auto check = [&](const auto& owner, const auto& field) {
        if constexpr (std::is_same_v<decltype(field.range), setting_fields::AnyValue>) {
            return false;
        } else {
            if (detail::holds(field.range, owner, owner.*field.member)) return false;
            fault = std::string(field.name) + " must be " + detail::words(field.range, owner);
            return true;
        }
    };
    detail::anyField(settings, check);
    return fault;
}

// Sets a field from "<name>=<value>", as settingsText writes it; why not
// when there is no such field or the value is not one of its type. The
// range is `validate()`'s to check.
template <typename Settings>
std::optional<std::string> setSetting(Settings& settings, std::string_view assignment) {
    namespace detail = setting_fields_detail;
    const auto equals = assignment.find('=');
    if (equals == std::string_view::npos) return "not NAME=VALUE: " + std::string(assignment);
    const auto name = assignment.substr(0, equals);
    const auto value = assignment.substr(equals + 1);
    std::optional<std::string> fault = "no setting is named " + std::string(name);
    auto set = [&](auto& owner, const auto& field) {
        if (name != field.name) return false;
        fault.reset();
        if (!detail::parsed(value, owner.*field.member)) fault = "not a value of " + std::string(name) + ": " + std::string(value);
        return true;
    };
    detail::anyField(settings, set);
    return fault;
}

// Every field as <name>=<value>, in their order, separated by spaces.
template <typename Settings>
std::string settingsText(const Settings& settings) {
    std::string text;
    auto write = [&](const auto& owner, const auto& field) {
        if (!text.empty()) text += ' ';
        text += std::string(field.name) + "=" + setting_fields_detail::valueText(owner.*field.member);
        return false;
    };
    setting_fields_detail::anyField(settings, write);
    return text;
}

}  // namespace velmora
