/*
 * Creates one file system object per case and checks which fault, if any, two functions report for
 * it under a limit of 1024 bytes. Each case makes its object at the same path in a folder that
 * lives for one test. A last test fixes the wording of the fault descriptions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/recognition/model_file_check.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t limit = 1024;

struct FileCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    // No value means that the file is acceptable.
    std::optional<ModelFileFault> fault;
};

class ModelFileCheck : public ::testing::TestWithParam<FileCase> {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time apart. Tests within one
        // process share the name, so the folder must be gone before the next one makes its own
        // "part".
        folder_ = fs::temp_directory_path() / ("model_file_check_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    // Removes symbolic links themselves and not what they point to, so the link to /dev/zero is
    // harmless here.
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

// The temporary stream closes at the end of the statement, so the full size is visible to whatever
// runs next. A count of 0 still creates the file.
void writeBytes(const fs::path& path, std::size_t count) { std::ofstream(path) << std::string(count, 'x'); }

// Both looks agree: the status alone (the probe) and the opened file (a
// load), which must not block on a FIFO that no one writes.
TEST_P(ModelFileCheck, StatusAndOpenedFileGiveTheSameAnswer) {
    const fs::path path = folder_ / "part";
    GetParam().make(path);
    EXPECT_EQ(modelFileStatusFault(path, limit), GetParam().fault);
    EXPECT_EQ(modelFileFault(path, limit), GetParam().fault);
}

// The limit itself is allowed: 1024 bytes pass and 1025 are too large. Links are judged by their
// target, so one to a device is no regular file and a dangling one is unreadable. The sparse case
// creates an empty file first, because resize_file needs an existing one, then stretches it to
// 2147483648 bytes, one more than a signed 32-bit size can hold.
INSTANTIATE_TEST_SUITE_P(
    Files, ModelFileCheck,
    ::testing::Values(
        FileCase{"small_file", [](const fs::path& p) { writeBytes(p, 230); }, std::nullopt},
        FileCase{"exactly_the_limit", [](const fs::path& p) { writeBytes(p, limit); }, std::nullopt},
        FileCase{"link_to_a_small_file",
                 [](const fs::path& p) {
                     writeBytes(p.string() + ".target", 10);
                     fs::create_symlink(p.string() + ".target", p);
                 },
                 std::nullopt},
        FileCase{"empty", [](const fs::path& p) { writeBytes(p, 0); }, ModelFileFault::empty},
        FileCase{"one_byte_over", [](const fs::path& p) { writeBytes(p, limit + 1); }, ModelFileFault::tooLarge},
        FileCase{"sparse_two_gibibytes", [](const fs::path& p) { fs::resize_file((writeBytes(p, 0), p), 2ull << 30); },
                 ModelFileFault::tooLarge},
        FileCase{"fifo", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, ModelFileFault::notRegularFile},
        FileCase{"folder", [](const fs::path& p) { fs::create_directory(p); }, ModelFileFault::notRegularFile},
        FileCase{"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
                 ModelFileFault::notRegularFile},
        FileCase{"missing", [](const fs::path&) {}, ModelFileFault::unreadable},
        FileCase{"dangling_link", [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); },
                 ModelFileFault::unreadable}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the text for a file that is too large quotes the limit; the other calls pass 1, which must
// not show up.
TEST(ModelFileFaultText, SaysWhatIsWrong) {
    EXPECT_EQ(describe(ModelFileFault::tooLarge, 65536), "is larger than 65536 bytes");
    EXPECT_EQ(describe(ModelFileFault::notRegularFile, 1), "is not a regular file");
    EXPECT_EQ(describe(ModelFileFault::unreadable, 1), "is missing or unreadable");
    EXPECT_EQ(describe(ModelFileFault::empty, 1), "is empty");
}

}  // namespace
}  // namespace velmora::testing
