/*
 * Checks which directories `xdgDataDirectories` lists, and in what order, when given a data home,
 * a home and a colon-separated list as plain arguments, so no case touches the process
 * environment. Table rows pass through one parameterized body that compares the whole vector, so
 * order and extra entries count too. A separate test builds a list far longer than the function
 * takes.
 */
#include "platform/system/xdg_data_directories.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

// A null pointer stands for a variable that is not set; "" is set but empty, and the rows expect
// the same result for both.
struct XdgCase : NamedCase {
    const char* dataHome;
    const char* home;
    const char* dataDirs;
    std::vector<std::filesystem::path> expected;
};

class XdgDataDirectories : public ::testing::TestWithParam<XdgCase> {};

TEST_P(XdgDataDirectories, ListsDataHomeFirstThenDataDirs) {
    const auto& param = GetParam();
    EXPECT_EQ(xdgDataDirectories(param.dataHome, param.home, param.dataDirs), param.expected);
}

// Only the first 64 absolute entries count; relative ones are not among them.
TEST(XdgDataDirectories, TakesTheFirstSixtyFourDataDirs) {
    // The relative entry comes first to show that it uses up none of the 64 places: `/d0` to
    // `/d63` are all still expected, 65 paths with `/data`.
    std::string list = "rel:";
    std::vector<std::filesystem::path> expected{"/data"};
    for (int i = 0; i < 1200; ++i) {
        list += "/d" + std::to_string(i) + ":";
        if (i < 64) expected.emplace_back("/d" + std::to_string(i));
    }
    EXPECT_EQ(xdgDataDirectories("/data", nullptr, list.c_str()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XdgDataDirectories,
    ::testing::Values(
        XdgCase{"AllSet", "/data", "/home/u", "/a:/b", {"/data", "/a", "/b"}},
        XdgCase{"DataHomeDefaultsUnderHome", nullptr, "/home/u", "/a", {"/home/u/.local/share", "/a"}},
        XdgCase{"EmptyDataHomeIsUnset", "", "/home/u", "/a", {"/home/u/.local/share", "/a"}},
        XdgCase{"RelativeDataHomeIgnored", "data", "/home/u", "/a", {"/home/u/.local/share", "/a"}},
        XdgCase{"NoHomeAtAll", nullptr, nullptr, "/a", {"/a"}},
        XdgCase{"DataDirsDefault", "/data", nullptr, nullptr, {"/data", "/usr/local/share", "/usr/share"}},
        XdgCase{"EmptyDataDirsIsUnset", "/data", nullptr, "", {"/data", "/usr/local/share", "/usr/share"}},
        XdgCase{"EmptyAndRelativeEntriesSkipped", "/data", nullptr, "/a::rel:/b:", {"/data", "/a", "/b"}},
        XdgCase{"RelativeFirstEntrySkipped", "/data", nullptr, "rel:/b", {"/data", "/b"}}),
    caseName);

}  // namespace
}  // namespace velmora::testing
