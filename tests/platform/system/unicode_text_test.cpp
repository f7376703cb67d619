/*
 * Checks three text helpers on UTF-8 strings: comparison by canonical equivalence, trimming of
 * Unicode whitespace, and replacement of invalid bytes. Each has a table of cases whose names
 * become the test names. Inputs are spelled as byte escapes where the exact encoding matters, and
 * invalid UTF-8 is among the cases for every helper.
 */
#include <gtest/gtest.h>

#include "platform/system/unicode_text.h"

namespace velmora::testing {
namespace {

struct EqualityCase {
    const char* name;
    std::string a;
    std::string b;
    bool equal;
};

class CanonicalEquality : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(CanonicalEquality, ComparesNormalForms) {
    EXPECT_EQ(canonicallyEqual(GetParam().a, GetParam().b), GetParam().equal);
    // Asked again with the arguments swapped, since equality must not depend on their order.
    EXPECT_EQ(canonicallyEqual(GetParam().b, GetParam().a), GetParam().equal);
}

// U+00E9 equals e followed by U+0301. Marks above and below a letter may come in either order,
// because normalization sorts them by combining class. The ligature U+FB01 differs from "fi", as
// it is only a compatibility equivalent.
INSTANTIATE_TEST_SUITE_P(
    Transcripts, CanonicalEquality,
    ::testing::Values(EqualityCase{"identical", "hello", "hello", true},
                      EqualityCase{"different", "hello", "hallo", false},
                      EqualityCase{"empty_against_text", "", "a", false},
                      EqualityCase{"precomposed_against_combining", "caf\xC3\xA9", "cafe\xCC\x81", true},
                      EqualityCase{"combining_marks_in_either_order", "a\xCC\x81\xCC\xA3", "a\xCC\xA3\xCC\x81", true},
                      EqualityCase{"compatibility_forms_differ", "\xEF\xAC\x81", "fi", false},  // ligature fi
                      EqualityCase{"invalid_utf8_against_itself", "\xFF", "\xFF", true},
                      EqualityCase{"invalid_utf8_against_text", "\xFF", "a", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct TrimCase {
    const char* name;
    std::string input;
    std::string trimmed;
};

class WhitespaceTrim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(WhitespaceTrim, RemovesUnicodeWhitespaceAtBothEnds) {
    EXPECT_EQ(trimWhitespace(GetParam().input), GetParam().trimmed);
}

// Whitespace of two or three bytes must go as a whole: C2 A0 is one no-break space. U+200B stays,
// because Unicode does not count it as White_Space, and invalid bytes stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Lines, WhitespaceTrim,
    ::testing::Values(TrimCase{"nothing_to_trim", "stop", "stop"},
                      TrimCase{"spaces_and_tabs", " \t stop \t", "stop"},
                      TrimCase{"carriage_return", "stop\r", "stop"},
                      TrimCase{"vertical_tab_and_form_feed", "\v\fstop\v\f", "stop"},
                      TrimCase{"next_line_u0085", "\xC2\x85stop\xC2\x85", "stop"},
                      TrimCase{"no_break_space", "\xC2\xA0stop\xC2\xA0", "stop"},
                      TrimCase{"ideographic_space", "\xE3\x80\x80stop", "stop"},
                      TrimCase{"line_and_paragraph_separators", "\xE2\x80\xA8stop\xE2\x80\xA9", "stop"},
                      TrimCase{"inner_space_kept", " stop now ", "stop now"},
                      TrimCase{"zero_width_space_is_not_white_space", "\xE2\x80\x8Bstop", "\xE2\x80\x8Bstop"},
                      TrimCase{"only_white_space", " \t\r ", ""},
                      TrimCase{"invalid_utf8_kept", " \xFFstop\xFF ", "\xFFstop\xFF"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Utf8Case {
    const char* name;
    std::string text;
    std::string valid;
};

class ValidUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(ValidUtf8, ReplacesEachStrayByte) { EXPECT_EQ(validUtf8(GetParam().text), GetParam().valid); }

// U+FFFD in UTF-8, three bytes long, so a repaired text can be longer than its input.
const std::string replacement = "\xEF\xBF\xBD";

// Replacement goes byte by byte, not once for a broken sequence: the encoded surrogate ED A0 80
// gives three marks and the overlong C0 AF two. A lead byte cut off at the end, as in "ab" plus
// C3, gives one.
INSTANTIATE_TEST_SUITE_P(
    Texts, ValidUtf8,
    ::testing::Values(Utf8Case{"ascii_unchanged", "en_US", "en_US"},
                      Utf8Case{"multibyte_unchanged", "caf\xC3\xA9 \xF0\x9F\x8E\xA4", "caf\xC3\xA9 \xF0\x9F\x8E\xA4"},
                      Utf8Case{"stray_bytes", "\xFF\xFE", replacement + replacement},
                      Utf8Case{"latin1_word", "caf\xE9!", "caf" + replacement + "!"},
                      Utf8Case{"cut_sequence_at_the_end", "ab\xC3", "ab" + replacement},
                      Utf8Case{"overlong_encoding", "\xC0\xAF", replacement + replacement},
                      Utf8Case{"encoded_surrogate", "\xED\xA0\x80", replacement + replacement + replacement},
                      Utf8Case{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::testing
