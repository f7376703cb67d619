#pragma once

#include <gtest/gtest.h>

#include <string>

namespace velmora::testing {

// Whether `line` is one record as docs/records.schema.json describes it
// (valid UTF-8 JSON, one object, one of the schema's records); a failure
// names the schema's rule that the line breaks. EXPECT_TRUE(matchesRecordSchema(line)).
::testing::AssertionResult matchesRecordSchema(const std::string& line);

}  // namespace velmora::testing
