// The launcher of a broken installation, through the built binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "tests/support/named_case.h"
#include "tests/support/tool_process.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// breakTool gets the path at which the installed launcher looks for the real tool. The folder is
// there by then but the file is not, so a case that does nothing tests a missing tool.
struct InstallationCase : NamedCase {
    std::function<void(const fs::path& tool)> breakTool;
};

class BrokenInstallation : public ::testing::TestWithParam<InstallationCase> {};

TEST_P(BrokenInstallation, LauncherWritesAnErrorRecordAndExitsWithOne) {
    // The process id keeps test processes that run side by side out of each other's prefix. Cases
    // in one process share the name, so each needs the removal at the end: copy_file without
    // options throws when its target exists.
    const fs::path prefix = fs::temp_directory_path() / ("velmora-install-" + std::to_string(::getpid()));
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "libexec/velmora-speech");
    fs::copy_file(toolPath(), prefix / "bin/velmora-speech");
    GetParam().breakTool(prefix / "libexec/velmora-speech/velmora-speech");

    // A plain run and a probe must fail alike, with the same record and status, so a host can
    // handle both in one way.
    for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"--probe"}}) {
        ToolProcess launcher(Program((prefix / "bin/velmora-speech").string(), arguments));
        EXPECT_EQ(launcher.readRemainingLines(10s),
                  std::vector<std::string>{R"({"type":"error","code":"on_device_unavailable",)"
                                           R"("message":"Speech recognition is not available right now."})"});
        EXPECT_EQ(launcher.wait(10s), 1);
        EXPECT_EQ(launcher.standardError(), "");
    }
    fs::remove_all(prefix);
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, BrokenInstallation,
    ::testing::Values(InstallationCase{"tool_missing", [](const fs::path&) {}},
                      InstallationCase{"tool_not_executable",
                                       [](const fs::path& tool) {
                                           std::ofstream(tool) << "#!/bin/sh\n";
                                           // The default is to replace the mode, so no execute bit
                                           // is left. The script itself is well formed, which
                                           // leaves the permission as the reason it cannot start.
                                           fs::permissions(tool, fs::perms::owner_read | fs::perms::owner_write);
                                       }}),
    caseName);

}  // namespace
}  // namespace velmora::testing
