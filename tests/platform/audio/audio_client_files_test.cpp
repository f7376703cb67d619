#include "platform/audio/audio_client_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

enum class Place { missing, shortFile, file, fifo, folder, device };

struct ClientFileCase : NamedCase {
    std::vector<Place> places;
    std::optional<std::size_t> named;  // the place the variable must name; none: the stand-in
    bool changed = true;               // false: the environment stays as it is
};

class AudioClientFiles : public ::testing::TestWithParam<ClientFileCase> {};

// libpulse takes the first place that is there; one that is not a regular
// file counts as missing, and a file too short for it is passed over.
TEST_P(AudioClientFiles, NameTheFirstRegularFileAfterOneThatIsNot) {
    const fs::path folder = fs::temp_directory_path() / ("audio_client_files_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The 8 is the least size in bytes that counts: "short" has 5 and is passed over, "long
    // enough" has 11 and is taken.
    AudioClientFile file{{}, 8, "stand-in"};
    for (std::size_t i = 0; i < GetParam().places.size(); ++i) {
        const auto path = folder / std::to_string(i);
        file.places.push_back(path);
        switch (GetParam().places[i]) {
            case Place::missing: break;
            case Place::shortFile: std::ofstream(path) << "short"; break;
            case Place::file: std::ofstream(path) << "long enough"; break;
            case Place::fifo: ::mkfifo(path.c_str(), 0600); break;
            case Place::folder: fs::create_directory(path); break;
            // A symlink gives a device without the root rights mknod would need, and remove_all
            // deletes the link, not its target.
            case Place::device: fs::create_symlink("/dev/zero", path); break;
        }
    }
    const auto chosen = audioClientFileOverride(file);
    fs::remove_all(folder);
    if (!GetParam().changed) {
        EXPECT_EQ(chosen, std::nullopt);
    } else if (GetParam().named) {
        EXPECT_EQ(chosen, file.places[*GetParam().named].string());
    } else {
        EXPECT_EQ(chosen, "stand-in");
    }
}

using enum Place;

// In first_file_there the regular file comes before the fifo, so nothing changes; in
// short_file_then_fifo_then_file the fifo at 1 forces a change and the file at 2 is named.
INSTANTIATE_TEST_SUITE_P(
    Places, AudioClientFiles,
    ::testing::Values(ClientFileCase{"nothing_there", {missing, missing}, std::nullopt, false},
                      ClientFileCase{"first_file_there", {missing, file, fifo}, std::nullopt, false},
                      ClientFileCase{"fifo_then_file", {fifo, missing, file}, 2},
                      ClientFileCase{"folder_then_device_then_file", {folder, device, file}, 2},
                      ClientFileCase{"short_file_then_fifo_then_file", {shortFile, fifo, file}, 2},
                      ClientFileCase{"fifo_alone", {fifo}, std::nullopt},
                      ClientFileCase{"short_file_then_folder", {shortFile, folder}, std::nullopt}),
    caseName);

}  // namespace
}  // namespace velmora::testing
