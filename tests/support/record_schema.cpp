/*
 * Checks one output line in two stages: it is parsed as JSON, then the parsed value is replayed
 * into a schema validator. The schema is loaded on the first line that parses and shared by later
 * checks, while each check has its own validator, which holds the state of that one pass.
 */
#include "tests/support/record_schema.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/schema.h>
#include <rapidjson/stringbuffer.h>

namespace velmora::testing {
namespace {

// Read once; the validator (JSON Schema draft-04) keeps what it needs.
const rapidjson::SchemaDocument& recordSchema() {
    static const rapidjson::SchemaDocument schema = [] {
        std::ifstream file(VELMORA_RECORD_SCHEMA);
        std::stringstream text;
        text << file.rdbuf();
        rapidjson::Document document;
        // A missing file ends up here too, because its empty text is not valid JSON. After the
        // throw the static stays uninitialised, so the next call tries again.
        if (document.Parse(text.str().c_str()).HasParseError()) {
            throw std::runtime_error(std::string("unreadable schema ") + VELMORA_RECORD_SCHEMA);
        }
        return rapidjson::SchemaDocument(document);
    }();
    return schema;
}

}  // namespace

::testing::AssertionResult matchesRecordSchema(const std::string& line) {
    rapidjson::Document record;
    // Without this flag RapidJSON does not check the encoding of strings. Anything but whitespace
    // after the first value is a parse error, so two records on one line fail.
    record.Parse<rapidjson::kParseValidateEncodingFlag>(line.data(), line.size());
    if (record.HasParseError()) {
        return ::testing::AssertionFailure() << rapidjson::GetParseError_En(record.GetParseError()) << " at offset "
                                             << record.GetErrorOffset() << ": " << line;
    }
    rapidjson::SchemaValidator validator(recordSchema());
    if (record.Accept(validator)) return ::testing::AssertionSuccess();
    rapidjson::StringBuffer rule;
    // Points at the part of the schema that was broken, as a fragment beginning with "#".
    validator.GetInvalidSchemaPointer().StringifyUriFragment(rule);
    return ::testing::AssertionFailure() << "breaks \"" << validator.GetInvalidSchemaKeyword() << "\" of "
                                         << rule.GetString() << ": " << line;
}

}  // namespace velmora::testing
