// The property list carried by the built binary, read back as a tool would.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/tool_process.h"

namespace velmora::testing {
namespace {

// Removes the previous dump first, so a leftover file can't pass for this section's content. A
// failing objcopy or a file that was not written both give an empty string, which the caller must
// check for.
std::string dumpSection(const std::string& section) {
    const std::string out = ::testing::TempDir() + "section.plist";
    std::remove(out.c_str());
    // With /dev/null as the output operand, objcopy leaves the tool's binary untouched; with a
    // single operand it would rewrite the binary in place.
    const std::string command =
        "objcopy --dump-section " + section + "=" + out + " " + toolPath() + " /dev/null 2>/dev/null";
    if (std::system(command.c_str()) != 0) return "";
    std::ifstream file(out);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(PropertyList, ReadsBackFromItsOwnSectionWithTheFiveKeysInOrder) {
    const std::string plist = dumpSection("__info_plist");
    ASSERT_FALSE(plist.empty());
    // Searching backwards from position 0 can match only at the very start, so even one byte ahead
    // of the XML declaration fails.
    EXPECT_EQ(plist.rfind(R"(<?xml version="1.0" encoding="UTF-8"?>)", 0), 0u);
    EXPECT_NE(plist.find(R"(<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" )"
                         R"("http://www.apple.com/DTDs/PropertyList-1.0.dtd">)"),
              std::string::npos);
    EXPECT_NE(plist.find(R"(<plist version="1.0">)"), std::string::npos);

    // Matches a key only when a string value follows it; a key with a value of another type would
    // not be counted.
    const std::regex entry(R"(<key>([^<]*)</key>\s*<string>([^<]*)</string>)");
    std::vector<std::pair<std::string, std::string>> entries;
    for (auto it = std::sregex_iterator(plist.begin(), plist.end(), entry); it != std::sregex_iterator(); ++it) {
        entries.emplace_back((*it)[1], (*it)[2]);
    }
    // Stops the test on another count, because the checks below index entries 0 to 4.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].first, "CFBundleIdentifier");
    // The whole identifier must match: "org.demo-1" would pass, "demo" without a dot would not.
    EXPECT_TRUE(std::regex_match(entries[0].second, std::regex(R"([a-z]+(\.[a-z0-9-]+)+)"))) << entries[0].second;
    EXPECT_EQ(entries[1], std::make_pair(std::string("CFBundleName"), std::string("velmora-speech")));
    EXPECT_EQ(entries[2], std::make_pair(std::string("CFBundleVersion"), std::string("1")));
    EXPECT_EQ(entries[3], std::make_pair(std::string("NSMicrophoneUsageDescription"),
                                         std::string("Velmora listens to your microphone only while you dictate, "
                                                     "and recognizes speech on this computer.")));
    EXPECT_EQ(entries[4], std::make_pair(std::string("NSSpeechRecognitionUsageDescription"),
                                         std::string("Velmora turns your speech into text on this computer. "
                                                     "Audio never leaves it.")));
}

}  // namespace
}  // namespace velmora::testing
