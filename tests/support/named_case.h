#pragma once

#include <ostream>
#include <string>

namespace velmora::testing {

// A case of a table test that carries its own name, shown wherever GoogleTest
// prints the parameter (a failure's "where GetParam() = ..."). A case derives
// from it and lists the name first: Case{"Name", ...}.
struct NamedCase {
    const char* name;

    friend std::ostream& operator<<(std::ostream& out, const NamedCase& c) { return out << c.name; }
};

// Given to INSTANTIATE_TEST_SUITE_P: each case's name ends its test's name in
// place of its index.
inline constexpr auto caseName = [](const auto& info) { return std::string(info.param.name); };

}  // namespace velmora::testing
