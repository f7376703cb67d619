// docs/records.schema.json through the tests' validator: each record the tool
// writes passes, and a line that breaks one rule of the schema does not.
#include <gtest/gtest.h>

#include "tests/support/named_case.h"
#include "tests/support/record_schema.h"

namespace velmora::testing {
namespace {

struct LineCase : NamedCase {
    std::string line;
    // The verdict expected of the schema for `line`, not of a JSON parser: most of the false cases
    // are well-formed JSON.
    bool valid;
};

class RecordSchema : public ::testing::TestWithParam<LineCase> {};

// One line is one test, so a wrong verdict on it does not keep the others from being checked.
TEST_P(RecordSchema, AcceptsExactlyTheRecordsOfTheProtocol) {
    const auto result = matchesRecordSchema(GetParam().line);
    // The verdict is compared both ways, so a rule that is too loose fails here as surely as one
    // that is too strict. The validator's message tells why a line that should pass was refused.
    EXPECT_EQ(static_cast<bool>(result), GetParam().valid) << GetParam().line << "\n" << result.message();
}

// Three members of a probe record without braces or `engine`, so that a case can leave the engine
// out, change it or add a key around them. Cases that alter or drop one of these three write out
// the whole line instead.
const std::string probe = R"("supported":true,"onDevice":true,"locale":"en_US")";

INSTANTIATE_TEST_SUITE_P(
    Lines, RecordSchema,
    ::testing::Values(
        LineCase{"probe", "{" + probe + R"(,"engine":"sfspeech"})", true},
        LineCase{"probe_unsupported", R"({"supported":false,"onDevice":false,"locale":"","engine":"sfspeech"})", true},
        LineCase{"ready", R"({"type":"ready"})", true},
        LineCase{"partial", R"({"type":"partial","text":"he was not"})", true},
        LineCase{"silence", R"({"type":"silence"})", true},
        LineCase{"final_empty", R"({"type":"final","text":""})", true},
        LineCase{"final_unicode", R"({"type":"final","text":"na\u00efve caf)" "\xC3\xA9" R"("})", true},
        LineCase{"error_permission_denied", R"({"type":"error","code":"permission_denied","message":"m"})", true},
        LineCase{"error_on_device_unavailable", R"({"type":"error","code":"on_device_unavailable","message":"m"})",
                 true},
        LineCase{"error_audio_failed", R"({"type":"error","code":"audio_failed","message":"m"})", true},
        LineCase{"error_recognition_failed", R"({"type":"error","code":"recognition_failed","message":"m"})", true},

        LineCase{"not_json", R"({"type":"ready")", false},
        LineCase{"two_records_on_one_line", R"({"type":"ready"}{"type":"silence"})", false},
        LineCase{"text_not_utf8", R"({"type":"partial","text":")" "\xFF" R"("})", false},
        LineCase{"not_an_object", R"(["ready"])", false},
        LineCase{"no_type", R"({"text":"he was"})", false},
        LineCase{"unknown_type", R"({"type":"listening"})", false},
        LineCase{"ready_with_another_key", R"({"type":"ready","text":""})", false},
        LineCase{"silence_with_another_key", R"({"type":"silence","seconds":2})", false},
        LineCase{"partial_without_text", R"({"type":"partial"})", false},
        LineCase{"partial_text_not_a_string", R"({"type":"partial","text":7})", false},
        LineCase{"partial_with_another_key", R"({"type":"partial","text":"","final":false})", false},
        LineCase{"final_text_null", R"({"type":"final","text":null})", false},
        LineCase{"final_with_another_key", R"({"type":"final","text":"","code":"audio_failed"})", false},
        LineCase{"error_without_code", R"({"type":"error","message":"m"})", false},
        LineCase{"error_code_outside_the_set", R"({"type":"error","code":"timeout","message":"m"})", false},
        LineCase{"error_without_message", R"({"type":"error","code":"audio_failed"})", false},
        LineCase{"error_message_not_a_string", R"({"type":"error","code":"audio_failed","message":1})", false},
        LineCase{"error_with_another_key", R"({"type":"error","code":"audio_failed","message":"m","text":""})",
                 false},
        LineCase{"probe_with_type", R"({"type":"probe",)" + probe + R"(,"engine":"sfspeech"})", false},
        LineCase{"probe_without_engine", "{" + probe + "}", false},
        LineCase{"probe_other_engine", "{" + probe + R"(,"engine":"pocketsphinx"})", false},
        LineCase{"probe_without_on_device", R"({"supported":true,"locale":"en_US","engine":"sfspeech"})", false},
        LineCase{"probe_supported_not_a_boolean", R"({"supported":"true","onDevice":true,"locale":"en_US",)"
                                                  R"("engine":"sfspeech"})",
                 false},
        LineCase{"probe_locale_not_a_string", R"({"supported":true,"onDevice":true,"locale":null,)"
                                              R"("engine":"sfspeech"})",
                 false},
        LineCase{"probe_with_another_key", "{" + probe + R"(,"engine":"sfspeech","version":1})", false}),
    caseName);

}  // namespace
}  // namespace velmora::testing
