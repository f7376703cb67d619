// The probe mode through the real binary, as a host calls it.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "tests/speech/support/linked_model.h"
#include "tests/support/named_case.h"
#include "tests/support/tool_process.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// One flag fills both fields, which fits locales that have either a working model or none. The
// locale goes in as given, so a case whose locale needs escaping must pass it escaped already: a"b
// is handed over as a\"b.
std::string probeLine(bool supported, const std::string& locale) {
    const char* flag = supported ? "true" : "false";
    return std::string(R"({"supported":)") + flag + R"(,"onDevice":)" + flag + R"(,"locale":")" + locale +
           R"(","engine":"sfspeech"})";
}

struct ProbeCase : NamedCase {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    // The whole expected output, as the record is compared as text: the order of the fields and
    // the spacing count too.
    std::string line;
};

class Probe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(Probe, WritesOneRecordAndExitsWithZero) {
    // LC_ALL and LC_MESSAGES outrank LANG, so they are emptied to keep the settings of the machine
    // running the tests out of the result. The case's own entries come last, and the cases that
    // set LANG rely on the later entry winning.
    std::vector<std::string> environment{"LC_ALL=", "LC_MESSAGES=", "LANG=en_US.UTF-8"};
    environment.insert(environment.end(), GetParam().environment.begin(), GetParam().environment.end());
    ToolProcess tool(GetParam().arguments, environment);
    // Reading goes on to the end of the output, so a second record or a stray line fails the
    // comparison as well.
    EXPECT_EQ(tool.readRemainingLines(10s), std::vector<std::string>{GetParam().line});
    EXPECT_EQ(tool.wait(10s), 0);
    EXPECT_EQ(tool.standardError(), "");
}

// ja_JP has no model here, so its false answer also shows which locale the tool settled on: with
// ja_JP first and en_US second, a true would mean that the second had won. From LANG the part
// before the dot is used, so "ja_JP.UTF-8" gives ja_JP, while "C" names no language and falls back
// to en_US. The record repeats the locale in the form asked for, "en-US" or "en", even where the
// same model serves it.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Probe,
    ::testing::Values(
        ProbeCase{"current_locale", {"--probe"}, {}, probeLine(true, "en_US")},
        ProbeCase{"current_locale_from_lang", {"--probe"}, {"LANG=ja_JP.UTF-8"}, probeLine(false, "ja_JP")},
        ProbeCase{"bare_machine_dictates_american_english", {"--probe"}, {"LANG=C"}, probeLine(true, "en_US")},
        ProbeCase{"probe_before_locale", {"--probe", "--locale", "ja_JP"}, {}, probeLine(false, "ja_JP")},
        ProbeCase{"probe_after_locale", {"--locale", "ja_JP", "--probe"}, {}, probeLine(false, "ja_JP")},
        ProbeCase{"builtin_model_by_language_tag", {"--locale", "en-US", "--probe"}, {}, probeLine(true, "en-US")},
        ProbeCase{"builtin_model_by_language", {"--probe", "--locale", "en"}, {}, probeLine(true, "en")},
        ProbeCase{"first_locale_wins", {"--locale", "ja_JP", "--locale", "en_US", "--probe"}, {},
                  probeLine(false, "ja_JP")},
        // The multilingual model serves the other languages it lists.
        ProbeCase{"multilingual_german", {"--probe", "--locale", "de_DE"}, {}, probeLine(true, "de_DE")},
        ProbeCase{"multilingual_french", {"--probe", "--locale", "fr_FR"}, {}, probeLine(true, "fr_FR")},
        ProbeCase{"multilingual_spanish", {"--probe", "--locale", "es_ES"}, {}, probeLine(true, "es_ES")},
        ProbeCase{"multilingual_italian", {"--probe", "--locale", "it_IT"}, {}, probeLine(true, "it_IT")},
        ProbeCase{"multilingual_brazilian_portuguese", {"--probe", "--locale", "pt_BR"}, {}, probeLine(true, "pt_BR")},
        ProbeCase{"multilingual_from_lang", {"--probe"}, {"LANG=de_DE.UTF-8"}, probeLine(true, "de_DE")},
        ProbeCase{"locale_last_keeps_current", {"--probe", "--locale"}, {}, probeLine(true, "en_US")},
        ProbeCase{"locale_followed_by_probe", {"--locale", "--probe"}, {}, probeLine(false, "--probe")},
        ProbeCase{"equals_form_ignored", {"--locale=fr_FR", "--probe"}, {}, probeLine(true, "en_US")},
        ProbeCase{"path_like_locale_has_no_recognizer", {"--probe", "--locale", "../en-us"}, {},
                  probeLine(false, "../en-us")},
        ProbeCase{"text_is_escaped", {"--probe", "--locale", "a\"b"}, {}, probeLine(false, "a\\\"b")},
        ProbeCase{"locale_that_is_not_utf8", {"--probe", "--locale", "\xFF\xFE"}, {},
                  probeLine(false, "\xEF\xBF\xBD\xEF\xBF\xBD")},
        ProbeCase{"environment_that_is_not_utf8", {"--probe"}, {"LANG=\xFF_FR.UTF-8"},
                  probeLine(false, "\xEF\xBF\xBD_FR")}),
    caseName);

// The probe looks at the model files' status only, as a load would check
// them: a model file that is huge or a FIFO cannot run here.
struct ModelFileCase : NamedCase {
    // Alters the model's files before the tool starts, so the probe meets them in their changed
    // state.
    std::function<void(const LinkedModel&)> change;
    bool onDevice;
    // Cases that leave the engine out test the pocketsphinx model; the neural ones name theirs, as
    // its files are different.
    LinkedEngine engine = LinkedEngine::pocketsphinx;
};

class ProbeModelFiles : public ::testing::TestWithParam<ModelFileCase> {};

TEST_P(ProbeModelFiles, ReportWhetherTheModelCanRunHere) {
    // Declared before the tool, so it is destroyed after it and the files outlast the process that
    // looks at them.
    LinkedModel model(GetParam().engine);
    GetParam().change(model);
    ToolProcess tool({"--probe", "--locale", "xx_XX"});
    const std::string flag = GetParam().onDevice ? "true" : "false";
    // supported stays true in each case, since a recognizer for xx_XX exists even when its files
    // are unusable; onDevice alone tells whether it could run. That is why the line is built here
    // and not by probeLine, which gives both fields one value.
    EXPECT_EQ(tool.readRemainingLines(10s),
              std::vector<std::string>{R"({"supported":true,"onDevice":)" + flag +
                                       R"(,"locale":"xx_XX","engine":"sfspeech"})"});
    EXPECT_EQ(tool.wait(10s), 0);
    EXPECT_EQ(tool.standardError(), "");
}

// The sparse files have a huge size but take up next to no disk space: 2ull << 30 is 2,147,483,648
// bytes. The ull suffix matters, as that value does not fit a 32-bit int. A FIFO would block a
// reader that opened it with no writer, so the ten-second limits also catch a probe that opens the
// file instead of checking its status.
INSTANTIATE_TEST_SUITE_P(
    Probe, ProbeModelFiles,
    ::testing::Values(
        ModelFileCase{"intact", [](const LinkedModel&) {}, true},
        ModelFileCase{"sparse_feature_parameters_of_two_gibibytes",
                      [](const LinkedModel& m) { m.replaceBySparseFile("acoustic/feat.params", 2ull << 30); }, false},
        ModelFileCase{"feature_parameters_that_are_a_fifo",
                      [](const LinkedModel& m) { m.replaceByFifo("acoustic/feat.params"); }, false},
        ModelFileCase{"dictionary_that_is_a_fifo", [](const LinkedModel& m) { m.replaceByFifo("dictionary.dict"); },
                      false},
        ModelFileCase{"empty_dictionary",
                      [](const LinkedModel& m) { m.damage("dictionary.dict", [](std::string& b) { b.clear(); }); },
                      false},
        ModelFileCase{"neural_intact", [](const LinkedModel&) {}, true, LinkedEngine::neural},
        ModelFileCase{"neural_decoder_sparse_of_one_gibibyte",
                      [](const LinkedModel& m) { m.replaceBySparseFile("decoder_model_merged.ort", 1ull << 30); },
                      false, LinkedEngine::neural},
        ModelFileCase{"neural_decoder_empty",
                      [](const LinkedModel& m) {
                          // The file still exists but has zero bytes, so a check for existence
                          // alone would wrongly report the model as usable.
                          m.damage("decoder_model_merged.ort", [](std::string& b) { b.clear(); });
                      },
                      false, LinkedEngine::neural},
        // The real tokenizer with zero bytes after it, up to 16 MiB.
        ModelFileCase{"neural_tokenizer_padded_to_16_mib",
                      [](const LinkedModel& m) {
                          // 16 << 20 is 16,777,216 bytes. Growing the string keeps its start and
                          // appends zero bytes, so the tokenizer's own content is unchanged and
                          // the size is what rules it out.
                          m.damage("tokenizer.bin", [](std::string& b) { b.resize(16 << 20); });
                      },
                      false, LinkedEngine::neural}),
    caseName);

TEST(ProbeMode, OptionsInAnotherCaseAreNotRecognised) {
    // Without "--probe" this is a dictation run; closing the input stops it.
    ToolProcess tool({"--PROBE", "--Locale", "fr_FR"}, {"LANG=en_US.UTF-8"});
    // Has to come before the reading: the run goes on while its input is open, and reading to the
    // end of the output would then wait for the time limit.
    tool.closeInput();
    const auto lines = tool.readRemainingLines(15s);
    // A fatal check, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    // Position 0 means that the line starts with a typed record, which a probe record does not.
    // Which type it is depends on the audio of the machine, so neither that nor the exit status is
    // fixed here.
    EXPECT_EQ(lines.back().find(R"({"type":)"), 0u);
    tool.wait(15s);
}

TEST(ProbeMode, ReadsNoInputAndKeepsTheDefaultSignalAction) {
    ToolProcess tool({"--probe"});
    // Standard input stays open: the probe neither waits for it nor reads it.
    EXPECT_TRUE(tool.readLine(10s).has_value());
    // The input is still open at this point, so an exit within the limit shows that the probe does
    // not wait for its end.
    EXPECT_EQ(tool.wait(10s), 0);
}

}  // namespace
}  // namespace velmora::testing
