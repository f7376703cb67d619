/*
 * Runs the speech service against a model folder built on disk for each case, either whole or with
 * one part damaged. The fixture fills a temporary data home and points XDG_DATA_HOME at it before
 * the test creates the service. The test then checks availability, feeds one recording through a
 * recognizer and expects a single call, which carries a final result for the whole model and an
 * error for a damaged one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/speech/pocketsphinx_speech_service.h"
#include "tests/speech/support/audio_feeder.h"
#include "tests/speech/support/microphone_audio.h"
#include "tests/speech/support/recordings.h"
#include "tests/speech/support/result_log.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Must be installed on the test machine: where it is absent, directory_iterator throws in SetUp
// and the cases that link its parts fail.
const fs::path debianModel = "/usr/share/pocketsphinx/model/en-us";

enum class Damage { none, emptyFolder, missingMeans, danglingLanguageModel, dictionaryIsFolder, garbageLanguageModel };

struct ModelCase {
    std::string name;
    Damage damage;
    // The expected answer of isAvailable before any audio is decoded; it can be true for a model
    // that later fails.
    bool available;

    friend void PrintTo(const ModelCase& c, std::ostream* out) { *out << c.name; }
};

// A model folder for "xx_XX" in a private $XDG_DATA_HOME, made of links to
// Debian's English model, with one part broken.
class InstalledModel : public ::testing::TestWithParam<ModelCase> {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time apart. Cases within one
        // process share the path, so each relies on the TearDown before it: create_symlink throws
        // if the link already exists.
        dataHome = fs::temp_directory_path() / ("velmora-models-" + std::to_string(::getpid()));
        const auto folder = dataHome / "velmora-speech/models/xx_XX";
        fs::create_directories(folder);
        const Damage damage = GetParam().damage;
        if (damage != Damage::emptyFolder) {
            fs::create_directory(folder / "acoustic");
            for (const auto& part : fs::directory_iterator(debianModel / "en-us")) {
                if (damage == Damage::missingMeans && part.path().filename() == "means") continue;
                fs::create_symlink(part.path(), folder / "acoustic" / part.path().filename());
            }
            if (damage == Damage::danglingLanguageModel) {
                // The link itself exists but its target does not, so a check that does not follow
                // links would take the part for present.
                fs::create_symlink(dataHome / "nowhere.lm.bin", folder / "language.lm.bin");
            } else if (damage == Damage::garbageLanguageModel) {
                // The temporary stream closes at the end of this statement, so the file is
                // complete before the service sees it.
                std::ofstream(folder / "language.lm.bin") << "this is no language model\n";
            } else {
                fs::create_symlink(debianModel / "en-us.lm.bin", folder / "language.lm.bin");
            }
            if (damage == Damage::dictionaryIsFolder) {
                // Something exists at the dictionary's path, but it is no file, so mere existence
                // must not be enough.
                fs::create_directory(folder / "dictionary.dict");
            } else {
                fs::create_symlink(debianModel / "cmudict-en-us.dict", folder / "dictionary.dict");
            }
        }
        const char* previous = std::getenv("XDG_DATA_HOME");
        // Copied into a string because the setenv below may invalidate the pointer that getenv
        // returned.
        if (previous) savedDataHome = previous;
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    }

    void TearDown() override {
        // An empty optional means the variable was not set at all, which differs from being set to
        // an empty value.
        if (savedDataHome) {
            setenv("XDG_DATA_HOME", savedDataHome->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        // remove_all deletes the links and does not follow them, so the installed model stays
        // intact.
        fs::remove_all(dataHome);
    }

    fs::path dataHome;
    std::optional<std::string> savedDataHome;
};

TEST_P(InstalledModel, IsFoundAndDecodesOrReportsOneError) {
    PocketsphinxSpeechService service;
    auto recognizer = service.recognizer({"xx_XX"});
    ASSERT_TRUE(recognizer);
    EXPECT_TRUE(recognizer->supportsOnDeviceRecognition());
    EXPECT_EQ(recognizer->isAvailable(), GetParam().available);

    const auto goforward = testing::transcribedRecordings().back();
    auto request = std::make_shared<RecognitionRequest>();
    testing::ResultLog log;
    auto task = recognizer->recognitionTask(request, log.handler());
    testing::feed(*request, testing::asMicrophoneAudio(goforward));
    request->endAudio();
    // The limit is there to end a hang; decoding is expected to finish well within it.
    ASSERT_TRUE(log.waitForEnd(std::chrono::seconds(120)));
    task.reset();

    const auto calls = log.calls();
    ASSERT_EQ(calls.size(), 1u);  // no partial results were asked for
    if (GetParam().damage == Damage::none) {
        ASSERT_TRUE(calls[0].isFinal());
        EXPECT_FALSE(calls[0].result->bestTranscription.formattedString.empty());
    } else {
        // An ASSERT, because the next line dereferences the error.
        ASSERT_TRUE(calls[0].error);
        EXPECT_FALSE(calls[0].error->description.empty());
    }
}

// Only the garbage row expects an available model that still ends in an error: a regular file
// stands at its path, and the bad content shows up once recognition is tried.
INSTANTIATE_TEST_SUITE_P(Cases, InstalledModel,
                         ::testing::Values(ModelCase{"Complete", Damage::none, true},
                                           ModelCase{"EmptyFolder", Damage::emptyFolder, false},
                                           ModelCase{"MissingMeans", Damage::missingMeans, false},
                                           ModelCase{"DanglingLanguageModel", Damage::danglingLanguageModel, false},
                                           ModelCase{"DictionaryIsFolder", Damage::dictionaryIsFolder, false},
                                           ModelCase{"GarbageLanguageModel", Damage::garbageLanguageModel, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace velmora
