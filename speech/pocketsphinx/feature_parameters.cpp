/*
 * Checks a model's front-end settings before the engine sees them and works out the stream lengths
 * its Gaussians must have. The text is split into name and value pairs, and each pair is checked
 * alone against a table of accepted settings. The values are then checked against one another,
 * with defaults standing in for those not set. Last, the feature type and coefficient count give
 * the stream lengths, which a sub-vector list may replace. The first failure ends the reading with
 * a phrase that says why.
 */
#include "speech/pocketsphinx/feature_parameters.h"

#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <string_view>

#include "speech/pocketsphinx/model_bytes.h"
#include "speech/pocketsphinx/whitespace_words.h"

namespace velmora {

namespace {

using Result = Checked<FeatureParameters>;

// The widest feature type has four times as many values, so a stream is at most 1024 long and the
// products in featureStreams cannot overflow.
constexpr std::int32_t mostCoefficients = 256;

enum class Kind { decimal, integer, boolean, choice, numberList, subVectors, unread };

// The choices are filled in for Kind::choice only; for the other kinds they stay empty and are not
// looked at.
struct Setting {
    Kind kind;
    std::set<std::string_view> choices = {};
};

// A name missing from this table makes the whole file fail. The views point to string literals, so
// they stay valid for the life of the process.
const std::map<std::string_view, Setting>& knownSettings() {
    static const std::map<std::string_view, Setting> settings = {
        {"-lowerf", {Kind::decimal}},
        {"-upperf", {Kind::decimal}},
        {"-samprate", {Kind::decimal}},
        {"-wlen", {Kind::decimal}},
        {"-alpha", {Kind::decimal}},
        {"-nfilt", {Kind::integer}},
        {"-ncep", {Kind::integer}},
        {"-ceplen", {Kind::integer}},
        {"-nfft", {Kind::integer}},
        {"-frate", {Kind::integer}},
        {"-lifter", {Kind::integer}},
        {"-varnorm", {Kind::boolean}},
        {"-dither", {Kind::boolean}},
        {"-remove_dc", {Kind::boolean}},
        {"-round_filters", {Kind::boolean}},
        {"-transform", {Kind::choice, {"dct", "legacy", "htk"}}},
        {"-agc", {Kind::choice, {"none", "max", "emax", "noise"}}},
        {"-cmn", {Kind::choice, {"none", "batch", "live", "current", "prior"}}},
        // Written by the model trainer; this engine version does not read it.
        {"-model", {Kind::unread}},
        {"-feat",
         {Kind::choice, {"s2_4x", "s3_1x39", "1s_12c_12d_3p_12dd", "1s_c_d_dd", "1s_c_d_ld_dd", "1s_c_d", "1s_c"}}},
        {"-cmninit", {Kind::numberList}},
        {"-svspec", {Kind::subVectors}},
    };
    return settings;
}

template <class Number>
bool parse(std::string_view text, Number& value) {
    // The number must use up the whole text, so "12x" and an empty text fail. from_chars also
    // reads "inf" and "nan", which the finite test turns away.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && (!std::is_floating_point_v<Number> ||
                                                                         std::isfinite(static_cast<double>(value)));
}

bool validValue(const Setting& setting, std::string_view value) {
    switch (setting.kind) {
        case Kind::decimal: {
            double number = 0;
            return parse(value, number);
        }
        case Kind::integer: {
            std::int32_t number = 0;
            // Fractions, negative numbers and values beyond 32 bits fail here, which lets the
            // later casts from double back to an integer be exact.
            return parse(value, number) && number >= 0;
        }
        case Kind::boolean:
            return value == "yes" || value == "no" || value == "true" || value == "false";
        case Kind::choice:
            return setting.choices.contains(value);
        case Kind::numberList:
            // "40,3,-1" is read as three numbers, while "40,,3" and "40," fail on their empty
            // item. After the last comma the length passed to substr runs past the end, and substr
            // cuts it to what is left.
            for (std::size_t start = 0;;) {
                const auto comma = value.find(',', start);
                double number = 0;
                if (!parse(value.substr(start, comma - start), number)) return false;
                if (comma == std::string_view::npos) return true;
                start = comma + 1;
            }
        case Kind::subVectors:
            return true;  // checked against the feature length below
        case Kind::unread:
            return true;
    }
    return false;
}

double decimal(const std::map<std::string_view, std::string_view>& values, std::string_view name, double fallback) {
    const auto found = values.find(name);
    double value = fallback;
    // The result of parse can be ignored because stored values have already passed validValue.
    // Integer settings are read through here too, and a double holds any 32-bit integer exactly.
    if (found != values.end()) parse(found->second, value);
    return value;
}

// The stream lengths of a feature type for `cepstra` coefficients, or none
// when the type needs another number of coefficients.
std::optional<std::vector<std::int32_t>> featureStreams(std::string_view type, std::int32_t cepstra) {
    // The type fixes these four lengths, so they do not scale with the coefficient count and only
    // 13 is accepted.
    if (type == "s2_4x") return cepstra == 13 ? std::optional(std::vector<std::int32_t>{12, 24, 3, 12}) : std::nullopt;
    if (type == "s3_1x39" || type == "1s_12c_12d_3p_12dd") {
        return cepstra == 13 ? std::optional(std::vector<std::int32_t>{39}) : std::nullopt;
    }
    // For 13 coefficients the types from here down give 52, 39, 26 and 13.
    if (type == "1s_c_d_ld_dd") return std::vector<std::int32_t>{4 * cepstra};
    if (type == "1s_c_d_dd") return std::vector<std::int32_t>{3 * cepstra};
    if (type == "1s_c_d") return std::vector<std::int32_t>{2 * cepstra};
    // Only "1s_c" is left of the accepted names. A type added to the table without its own case
    // above would be treated like it.
    return std::vector<std::int32_t>{cepstra};
}

// "0-12/13-25/26-38": streams separated by '/', each a comma-separated list
// of dimensions or ranges. The lengths of the streams, or none.
std::optional<std::vector<std::int32_t>> subVectorStreams(std::string_view spec, std::int32_t featureLength) {
    std::vector<std::int32_t> lengths;
    for (std::size_t groupStart = 0;;) {
        const auto slash = spec.find('/', groupStart);
        const auto group = spec.substr(groupStart, slash - groupStart);
        std::int32_t length = 0;
        for (std::size_t start = 0;;) {
            const auto comma = group.find(',', start);
            const auto item = group.substr(start, comma - start);
            const auto dash = item.find('-');
            std::int32_t first = 0, last = 0;
            // A single dimension such as "5" has no dash, so the whole item is parsed and first
            // and last are both 5. An item that starts with a dash has nothing before it and
            // fails.
            if (!parse(item.substr(0, dash), first)) return std::nullopt;
            last = first;
            if (dash != std::string_view::npos && !parse(item.substr(dash + 1), last)) return std::nullopt;
            // Dimensions count from zero: with a feature length of 39 the highest allowed is 38. A
            // backward range such as "5-3" fails too.
            if (first < 0 || last < first || last >= featureLength) return std::nullopt;
            // Both ends belong to the range, so "0-12" adds 13.
            length += last - first + 1;
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        lengths.push_back(length);
        if (slash == std::string_view::npos) return lengths;
        groupStart = slash + 1;
    }
}

}  // namespace

Result readFeatureParameters(const std::filesystem::path& path) {
    std::error_code error;
    // Holds views and not copies, so the text they point into must stay alive until the last
    // lookup below.
    std::map<std::string_view, std::string_view> values;
    std::optional<FileBytes> bytes;
    if (std::filesystem::exists(path, error)) {
        bytes = readWholeFile(path);
        if (!bytes) return Result::failed("cannot be read");
    }
    // A missing file becomes an empty text with no pairs, so the defaults go through the same
    // checks as a file's values.
    const std::string_view text = bytes ? bytes->text() : std::string_view();
    if (text.find('\0') != std::string_view::npos) return Result::failed("is not a text file");
    const auto parts = whitespaceWords(text);
    // Names sit at even positions and values at odd ones, so "-nfilt 25 -lowerf" with its three
    // words fails here, and the loop can read index + 1 without a bounds check.
    if (parts.size() % 2 != 0) return Result::failed("has a setting without a value");
    for (std::size_t index = 0; index < parts.size(); index += 2) {
        const auto known = knownSettings().find(parts[index]);
        if (known == knownSettings().end()) return Result::failed("has an unknown setting");
        if (!validValue(known->second, parts[index + 1])) {
            return Result::failed("has an invalid value for " + std::string(parts[index]));
        }
        // A setting given twice keeps its last value, though the earlier one had to be valid as
        // well.
        values[parts[index]] = parts[index + 1];
    }

    // The engine's defaults, for what the file does not set.
    const double rate = decimal(values, "-samprate", 16000);
    const double lowest = decimal(values, "-lowerf", 133.33334);
    const double highest = decimal(values, "-upperf", 6855.4976);
    const double window = decimal(values, "-wlen", 0.025625);
    const double frames = decimal(values, "-frate", 100);
    const double filters = decimal(values, "-nfilt", 40);
    const double cepstra = decimal(values, "-ncep", 13);
    const double points = decimal(values, "-nfft", 512);
    const double alpha = decimal(values, "-alpha", 0.97);
    // The upper edge may not pass half the sampling rate. The default of 6855.4976 fits under 8000
    // at 16000 samples a second, but a file that sets the rate to 8000 must also lower -upperf to
    // 4000 or less.
    if (!(rate > 0 && lowest >= 0 && lowest < highest && highest <= rate / 2)) {
        return Result::failed("sets a filter bank outside the sampling rate");
    }
    // Both sides are in samples: by default a window of 410 against a shift of 160. The frame rate
    // is tested first, so the division never sees zero.
    if (!(frames > 0 && window * rate > rate / frames)) return Result::failed("sets frames shorter than their shift");
    const auto pointCount = static_cast<std::uint32_t>(points);
    // A power of two shares no bit with the number below it: 512 & 511 is 0, while 400 & 399 is
    // 384. The size must also hold a whole window, as 512 holds the default 410.
    if (pointCount == 0 || (pointCount & (pointCount - 1)) != 0 || points < window * rate) {
        return Result::failed("sets an FFT size that does not fit a frame");
    }
    // There cannot be more cepstral coefficients than filters they are computed from; the defaults
    // are 13 and 40.
    if (!(filters >= 1 && cepstra >= 1 && cepstra <= filters)) return Result::failed("sets impossible filter counts");
    if (!(alpha >= 0 && alpha < 1)) return Result::failed("sets an impossible pre-emphasis");

    const auto coefficients = static_cast<std::int32_t>(decimal(values, "-ceplen", 13));
    // Models have 13; four times the most here still fits a feature length.
    if (coefficients < 1 || coefficients > mostCoefficients) {
        return Result::failed("sets an impossible number of coefficients");
    }
    const auto type = values.contains("-feat") ? values["-feat"] : std::string_view("1s_c_d_dd");
    auto streams = featureStreams(type, coefficients);
    if (!streams) return Result::failed("sets a feature type that needs another number of coefficients");
    if (values.contains("-svspec")) {
        // The list numbers the dimensions of one single vector, so a type such as s2_4x with its
        // four streams cannot be split.
        if (streams->size() != 1) return Result::failed("splits a feature type that has several streams");
        // With the default 39 dimensions, "0-12/13-25/26-38" turns the one stream into three of
        // 13.
        streams = subVectorStreams(values["-svspec"], streams->front());
        if (!streams) return Result::failed("has an invalid sub-vector list");
    }
    return {FeatureParameters{std::move(*streams)}, {}};
}

}  // namespace velmora
