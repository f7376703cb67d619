// Any feat.params: the check refuses it, or it is text whose words pair up
// as known settings and their values, and the feature streams it gives have
// positive lengths. Debian's and the test data's real files pass.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>
#include <vector>

#include "speech/pocketsphinx/feature_parameters.h"
#include "tests/fuzz/support/file_check_target.h"
#include "tests/fuzz/support/refusal.h"

namespace {

// The settings a model trainer writes.
const std::set<std::string_view> known = {"-lowerf", "-upperf", "-samprate", "-wlen",    "-alpha",  "-nfilt",
                                          "-ncep",   "-ceplen", "-nfft",     "-frate",   "-lifter", "-varnorm",
                                          "-dither", "-remove_dc", "-round_filters", "-transform", "-agc",
                                          "-cmn",    "-model",  "-feat",     "-cmninit", "-svspec"};

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    const std::string_view space = " \t\n\v\f\r";
    for (std::size_t start = text.find_first_not_of(space); start != std::string_view::npos;) {
        const auto end = std::min(text.find_first_of(space, start), text.size());
        result.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(space, end);
    }
    return result;
}

}  // namespace

namespace velmora::fuzzing {

void checkFile(const std::filesystem::path& path, std::string_view text, bool mustAccept) {
    const auto checked = velmora::readFeatureParameters(path);
    if (velmora::fuzzing::refused(checked, mustAccept)) return;
    if (text.find('\0') != std::string_view::npos) std::abort();
    const auto parts = words(text);
    if (parts.size() % 2 != 0) std::abort();
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        if (!known.contains(parts[i])) std::abort();
    }
    const auto& streams = checked.facts->streamLengths;
    if (streams.empty()) std::abort();
    for (const auto length : streams) {
        if (length < 1) std::abort();
    }
}

std::vector<std::filesystem::path> realFiles() {
    return {"/usr/share/pocketsphinx/model/en-us/en-us/feat.params",
            "/usr/share/pocketsphinx/test/data/an4_ci_cont/feat.params",
            "/usr/share/pocketsphinx/test/data/tidigits/hmm/feat.params"};
}

}  // namespace velmora::fuzzing
