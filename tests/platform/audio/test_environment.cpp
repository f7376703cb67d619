#include "tests/platform/audio/test_environment.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmora::testing {

namespace {

std::string folder;

// Gives each test process its own home and runtime folder, so the audio
// library writes nothing into the user's, and catches everything written to
// stderr: the audio code and the libraries it uses must print nothing there.
class PrivateAudioEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/velmora-audio-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        for (const char* sub : {"/home", "/config", "/runtime"}) mkdir((folder + sub).c_str(), 0700);
        setenv("HOME", (folder + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
        setenv("PULSE_COOKIE", (folder + "/cookie").c_str(), 1);
        unsetenv("PULSE_SERVER");

        std::fflush(stderr);
        savedStderr_ = dup(STDERR_FILENO);
        const int capture = open((folder + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(capture, STDERR_FILENO);
        close(capture);
    }

    void TearDown() override {
        std::fflush(stderr);
        dup2(savedStderr_, STDERR_FILENO);
        close(savedStderr_);
        std::stringstream written;
        written << std::ifstream(folder + "/stderr").rdbuf();
        EXPECT_EQ(written.str(), "") << "written to stderr";
        std::filesystem::remove_all(folder);
    }

private:
    int savedStderr_ = -1;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new PrivateAudioEnvironment);

}  // namespace

const std::string& privateFolder() {
    return folder;
}

}  // namespace velmora::testing
