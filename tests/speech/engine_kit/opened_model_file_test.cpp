/*
 * Compares two ways of judging a model file: opening it as an OpenedModelFile, and asking
 * modelFileStatusFault about its path. A table of cases builds one file system object per test in
 * a temporary folder, then both verdicts are held against the expected ones. Two further tests pin
 * the wording of the faults and show that an opened file keeps its contents when its path is
 * replaced. The cases need Linux, as they use fallocate, FIFOs and /dev/zero.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "speech/engine_kit/opened_model_file.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

// The limit is inclusive: the cases below accept 1024 bytes and refuse 1025.
constexpr ModelFileKind plainKind{1024};
// A format with magic bytes at 4 to 8, as ONNX Runtime's.
constexpr ModelFileKind magicKind{1024, "ORTM", 4, "the test format"};

struct FileCase {
    const char* name;
    ModelFileKind kind;
    // Builds the object under test at the given path. It may put a second file beside it, as the
    // link case does, or create nothing, as the missing case does.
    std::function<void(const fs::path&)> make;
    std::optional<ModelFileProblem> opened;  // what opening it finds
    std::optional<ModelFileProblem> status;  // what the status alone shows

    // GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
    // failing case would be shown as a dump of the struct's bytes.
    friend void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }
};

// A temporary folder for one test, removed with all it holds at the end of the scope. The process
// id keeps test programs that run at once apart. Two of these alive in one process would share the
// folder, and the first to go would delete the other's files.
class ModelFileFolder {
public:
    ModelFileFolder() : folder_(fs::temp_directory_path() / ("opened_model_file_" + std::to_string(::getpid()))) {
        fs::create_directories(folder_);
    }
    ~ModelFileFolder() { fs::remove_all(folder_); }
    fs::path file(const char* name) const { return folder_ / name; }

private:
    fs::path folder_;
};

// The stream is a temporary, so the file is flushed and closed before the call returns and a size
// taken right afterwards is the full one. An existing file is truncated first.
void writeBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
// The filler also serves as wrong content: a file of x's has no ORTM at offset 4, which the
// message test for magicKind relies on.
void writeBytes(const fs::path& path, std::size_t count) { writeBytes(path, std::string(count, 'x')); }

// Reduces a fault to its kind so that it compares directly with a case's expectation, where no
// value stands for no fault.
std::optional<ModelFileProblem> problemOf(const std::optional<ModelFileFault>& fault) {
    return fault ? std::optional(fault->problem) : std::nullopt;
}

class OpenedModelFiles : public ::testing::TestWithParam<FileCase> {};

// Opening never blocks on a FIFO that no one writes; the probe's look agrees
// with it on everything but the magic bytes, which need the file opened.
TEST_P(OpenedModelFiles, FindWhatIsWrongAsTheStatusDoes) {
    const ModelFileFolder folder;
    const fs::path path = folder.file("part");
    GetParam().make(path);
    const OpenedModelFile opened(path, GetParam().kind);
    EXPECT_EQ(problemOf(opened.fault()), GetParam().opened);
    EXPECT_EQ(problemOf(modelFileStatusFault(path, GetParam().kind)), GetParam().status);
    // Contents are compared just for accepted files. For a link, file_size follows it, so the
    // target's 10 bytes are what contents() must give.
    if (!opened.fault()) {
        EXPECT_EQ(opened.contents()->size(), fs::file_size(path));
    }
}

// A case both looks agree on.
FileCase both(const char* name, ModelFileKind kind, std::function<void(const fs::path&)> make,
              std::optional<ModelFileProblem> problem) {
    return {name, kind, std::move(make), problem, problem};
}

// Four bytes, then `rest`, where magicKind's magic bytes go.
std::string headed(const char* rest) { return std::string("\x10\0\0\0", 4) + rest; }

// For the magic cases, headed("ORTMrest") is 12 bytes with the magic at offsets 4 to 7, while
// headed("OR") is 6 bytes and ends inside that range, which counts as a wrong format and not as
// unreadable. The case names become part of the test names, so they must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, OpenedModelFiles,
    ::testing::Values(
        both("small_file", plainKind, [](const fs::path& p) { writeBytes(p, 230); }, std::nullopt),
        both("exactly_the_limit", plainKind, [](const fs::path& p) { writeBytes(p, 1024); }, std::nullopt),
        both("link_to_a_small_file", plainKind,
             [](const fs::path& p) {
                 // The target lies in the same folder, so it is removed along with the link.
                 writeBytes(p.string() + ".target", 10);
                 fs::create_symlink(p.string() + ".target", p);
             },
             std::nullopt),
        both("empty", plainKind, [](const fs::path& p) { writeBytes(p, 0); }, ModelFileProblem::empty),
        both("one_byte_over", plainKind, [](const fs::path& p) { writeBytes(p, 1025); }, ModelFileProblem::tooLarge),
        both("sparse_two_gibibytes", plainKind,
             [](const fs::path& p) { fs::resize_file((writeBytes(p, 0), p), 2ull << 30); }, ModelFileProblem::tooLarge),
        // 4 KiB long, 64 KiB allocated beyond its end.
        both("preallocated_beyond_the_limit", plainKind,
             [](const fs::path& p) {
                 writeBytes(p, 4096);
                 const int fd = ::open(p.c_str(), O_WRONLY);
                 // FALLOC_FL_KEEP_SIZE reserves blocks for the first 65536 bytes but leaves the
                 // reported length at 4096.
                 ASSERT_EQ(::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, 64 << 10), 0);
                 ::close(fd);
             },
             ModelFileProblem::tooLarge),
        both("fifo", plainKind, [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, ModelFileProblem::notRegularFile),
        both("folder", plainKind, [](const fs::path& p) { fs::create_directory(p); }, ModelFileProblem::notRegularFile),
        both("device", plainKind, [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
             ModelFileProblem::notRegularFile),
        both("missing", plainKind, [](const fs::path&) {}, ModelFileProblem::unreadable),
        both("dangling_link", plainKind, [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); },
             ModelFileProblem::unreadable),
        both("with_its_magic", magicKind, [](const fs::path& p) { writeBytes(p, headed("ORTMrest")); }, std::nullopt),
        FileCase{"other_magic", magicKind, [](const fs::path& p) { writeBytes(p, headed("ONNXrest")); },
                 ModelFileProblem::wrongFormat, std::nullopt},
        FileCase{"shorter_than_its_magic", magicKind, [](const fs::path& p) { writeBytes(p, headed("OR")); },
                 ModelFileProblem::wrongFormat, std::nullopt},
        both("fifo_with_magic_kind", magicKind, [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
             ModelFileProblem::notRegularFile)),
    [](const auto& info) { return std::string(info.param.name); });

// Every fault is one sentence naming the file, whichever look found it.
TEST(ModelFileFaultMessage, NamesTheFileAndWhatIsWrong) {
    const ModelFileFolder folder;
    // No fault gives an empty text, so an unexpected success fails the comparison instead of
    // dereferencing an empty optional.
    const auto messageOf = [](const std::optional<ModelFileFault>& fault) { return fault ? fault->message : ""; };
    const fs::path missing = folder.file("missing");
    EXPECT_EQ(messageOf(OpenedModelFile(missing, plainKind).fault()),
              "The speech model file " + missing.string() + " is missing or unreadable.");
    EXPECT_EQ(messageOf(modelFileStatusFault(missing, plainKind)), messageOf(OpenedModelFile(missing, plainKind).fault()));
    const fs::path large = folder.file("large");
    writeBytes(large, 1025);
    // The message gives the limit, not the file's own 1025 bytes.
    EXPECT_EQ(messageOf(modelFileStatusFault(large, plainKind)),
              "The speech model file " + large.string() + " is larger than 1024 bytes.");
    const fs::path empty = folder.file("empty");
    writeBytes(empty, 0);
    EXPECT_EQ(messageOf(OpenedModelFile(empty, plainKind).fault()),
              "The speech model file " + empty.string() + " is empty.");
    // Joining an empty name yields the folder's own path with a trailing separator, so this opens
    // a directory, and the message must quote the path exactly as it was passed.
    EXPECT_EQ(messageOf(OpenedModelFile(folder.file(""), plainKind).fault()),
              "The speech model file " + folder.file("").string() + " is not a regular file.");
    const fs::path unformatted = folder.file("unformatted");
    // A hundred bytes are within the limit and reach past offset 8, so the magic bytes are the one
    // thing wrong. The end of the message comes from magicKind's last field.
    writeBytes(unformatted, 100);
    EXPECT_EQ(messageOf(OpenedModelFile(unformatted, magicKind).fault()),
              "The speech model file " + unformatted.string() + " is not in the test format.");
}

// The engine reads the file that was checked: replacing the path after the
// check, by a file the check would refuse, changes nothing.
TEST(OpenedModelFile, IsReadThroughItsDescriptorAfterThePathIsReplaced) {
    const ModelFileFolder folder;
    const fs::path path = folder.file("model");
    writeBytes(path, headed("ORTMchecked"));
    const OpenedModelFile opened(path, magicKind);
    ASSERT_FALSE(opened.fault());
    // Removing the name leaves the file's data in place while a descriptor holds it open. The FIFO
    // then takes over the name, so a reader that went back to the path would block for want of a
    // writer.
    fs::remove(path);
    ::mkfifo(path.c_str(), 0600);

    EXPECT_EQ(opened.contents(), headed("ORTMchecked"));
    // A second full read, by name this time: descriptorPath() still reaches the opened file
    // although `path` now names the FIFO, and the read starts at the first byte even though
    // contents() came before it.
    std::ifstream loaded(opened.descriptorPath(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(loaded), {}), headed("ORTMchecked"));
}

}  // namespace
}  // namespace velmora::testing
