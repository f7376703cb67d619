#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/system/xdg_data_directories.h"
#include "speech/engine_choice/local_speech_service.h"
#include "speech/pocketsphinx/decoder.h"
#include "speech/pocketsphinx/pocketsphinx_model_files.h"
#include "tests/speech/support/audio_feeder.h"
#include "tests/speech/support/linked_model.h"
#include "tests/speech/support/microphone_audio.h"
#include "tests/speech/support/recordings.h"
#include "tests/speech/support/result_log.h"
#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

// Recognises a recording with the model installed for "xx_XX"; the calls the
// task made (no partial results are asked for).
std::vector<testing::ResultLog::Call> recogniseWithInstalledModel(bool expectAvailable) {
    LocalSpeechService service{xdgDataDirectoriesFromEnvironment()};
    auto recognizer = service.recognizer({"xx_XX"});
    EXPECT_TRUE(recognizer);
    if (!recognizer) return {};
    EXPECT_TRUE(recognizer->supportsOnDeviceRecognition());
    EXPECT_EQ(recognizer->isAvailable(), expectAvailable);

    const auto goforward = testing::transcribedRecordings().back();
    auto request = std::make_shared<RecognitionRequest>();
    testing::ResultLog log;
    auto task = recognizer->recognitionTask(request, log.handler());
    testing::feed(*request, testing::asMicrophoneAudio(goforward));
    request->endAudio();
    EXPECT_TRUE(log.waitForEnd(std::chrono::seconds(120)));
    task.reset();
    return log.calls();
}

enum class Layout { complete, emptyFolder, missingMeans, danglingLanguageModel, dictionaryIsFolder, emptyModelDefinition };

struct LayoutCase : NamedCase {
    Layout layout;
    bool available;
};

// Missing, unreadable or misplaced parts: the recognizer says it is
// unavailable, and a task that runs anyway reports one error.
class InstalledModel : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(InstalledModel, IsFoundAndDecodesOrReportsOneError) {
    const testing::LinkedModel model;
    const auto& folder = model.folder();
    switch (GetParam().layout) {
        case Layout::complete:
            break;
        case Layout::emptyFolder:
            for (const auto& part : {"acoustic", "language.lm.bin", "dictionary.dict"}) fs::remove_all(folder / part);
            break;
        case Layout::missingMeans:
            fs::remove(folder / "acoustic/means");
            break;
        case Layout::danglingLanguageModel:
            fs::remove(folder / "language.lm.bin");
            fs::create_symlink(folder / "nowhere.lm.bin", folder / "language.lm.bin");
            break;
        case Layout::dictionaryIsFolder:
            fs::remove(folder / "dictionary.dict");
            fs::create_directory(folder / "dictionary.dict");
            break;
        case Layout::emptyModelDefinition:
            model.damage("acoustic/mdef", [](std::string& bytes) { bytes.clear(); });
            break;
    }

    const auto calls = recogniseWithInstalledModel(GetParam().available);
    ASSERT_EQ(calls.size(), 1u);
    if (GetParam().layout == Layout::complete) {
        ASSERT_TRUE(calls[0].isFinal());
        EXPECT_FALSE(calls[0].result->bestTranscription.formattedString.empty());
    } else {
        ASSERT_TRUE(calls[0].error);
        EXPECT_FALSE(calls[0].error->description.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InstalledModel,
                         ::testing::Values(LayoutCase{"Complete", Layout::complete, true},
                                           LayoutCase{"EmptyFolder", Layout::emptyFolder, false},
                                           LayoutCase{"MissingMeans", Layout::missingMeans, false},
                                           LayoutCase{"DanglingLanguageModel", Layout::danglingLanguageModel, false},
                                           LayoutCase{"DictionaryIsFolder", Layout::dictionaryIsFolder, false},
                                           LayoutCase{"EmptyModelDefinition", Layout::emptyModelDefinition, false}),
                         caseName);

using Change = std::function<void(std::string&)>;

Change cutTo(std::size_t length) {
    return [length](std::string& bytes) { bytes.resize(std::min(length, bytes.size())); };
}
Change cutInHalf() {
    return [](std::string& bytes) { bytes.resize(bytes.size() / 2); };
}
Change oneByteShort() {
    return [](std::string& bytes) { bytes.pop_back(); };
}
Change flip(std::size_t offset, std::uint8_t mask) {
    return [offset, mask](std::string& bytes) { bytes.at(offset) = static_cast<char>(bytes.at(offset) ^ mask); };
}
// Flips bits in the middle of the values, where only a checksum can tell.
Change flipInTheMiddle() {
    return [](std::string& bytes) { bytes.at(bytes.size() / 2) ^= 0x10; };
}
Change replace(std::string from, std::string to) {
    return [from, to](std::string& bytes) {
        const auto at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, from.size(), to);
    };
}
Change garbage() {
    return [](std::string& bytes) { bytes = "this is no speech model file\n"; };
}

// In Debian's binary mdef the ten counts start at byte 1064, after the
// format description; the phone count is the second.
constexpr std::size_t mdefPhoneCount = 1068;
// In Debian's binary files the counts follow the 41-byte text header and
// the 4-byte byte-order mark.
constexpr std::size_t firstCount = 44;
// In Debian's sendump the row count follows 632 bytes of header strings.
constexpr std::size_t sendumpRows = 632;
// The language model's order follows its 19-byte title; its counts follow.
constexpr std::size_t languageModelOrder = 19;

struct DamageCase : NamedCase {
    std::string part;  // relative to the model folder
    Change change;
};

// Every part is there and readable, but one is damaged: loading reports one
// error naming the file, and the process lives on. Each damage but the
// garbage language model crashed the engine or ended the process before the
// model was checked.
class DamagedModel : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedModel, LoadingReportsOneErrorNamingTheFile) {
    const testing::LinkedModel model;
    const auto& damage = GetParam();
    model.damage(damage.part, damage.change);

    const auto calls = recogniseWithInstalledModel(true);
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_TRUE(calls[0].error);
    const std::string file = fs::path(damage.part).filename().string();
    EXPECT_NE(calls[0].error->description.find(file), std::string::npos) << calls[0].error->description;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedModel,
    ::testing::Values(DamageCase{"MdefCutInHalf", "acoustic/mdef", cutInHalf()},
                      DamageCase{"MdefCutAfterItsHeader", "acoustic/mdef", cutTo(1104)},
                      DamageCase{"MdefByteOrderMarkFlipped", "acoustic/mdef", flip(1, 0xff)},
                      DamageCase{"MdefPhoneCountFlipped", "acoustic/mdef", flip(mdefPhoneCount, 0x01)},
                      DamageCase{"MeansCutInItsHeader", "acoustic/means", cutTo(1)},
                      DamageCase{"MeansOneByteShort", "acoustic/means", oneByteShort()},
                      DamageCase{"MeansGarbage", "acoustic/means", garbage()},
                      DamageCase{"VariancesFailTheirChecksum", "acoustic/variances", flipInTheMiddle()},
                      DamageCase{"TransitionMatricesCutInHalf", "acoustic/transition_matrices", cutInHalf()},
                      DamageCase{"TransitionMatrixCountFlipped", "acoustic/transition_matrices",
                                 flip(firstCount, 0x01)},
                      DamageCase{"SendumpCutAfterItsHeader", "acoustic/sendump", cutTo(644)},
                      DamageCase{"SendumpTitleLengthFlipped", "acoustic/sendump", flip(1, 0xff)},
                      DamageCase{"SendumpRowCountFlipped", "acoustic/sendump", flip(sendumpRows, 0x80)},
                      DamageCase{"FeatParamsUnknownCmn", "acoustic/feat.params", replace("batch", "b\xe1tch")},
                      DamageCase{"FeatParamsBadSubVectors", "acoustic/feat.params", replace("0-12/", "0-1\xcd/")},
                      DamageCase{"FeatParamsUpperFrequencyDamaged", "acoustic/feat.params",
                                 replace("6800", "6\xc7" "00")},
                      DamageCase{"LanguageModelOrderFlipped", "language.lm.bin", flip(languageModelOrder, 0x80)},
                      DamageCase{"LanguageModelCountFlipped", "language.lm.bin", flip(languageModelOrder + 4, 0x80)},
                      DamageCase{"LanguageModelGarbage", "language.lm.bin", garbage()}),
    caseName);

// The engine reads the files its check opened: every file replaced by
// garbage after the check changes nothing, though a new check and load
// would fail on it.
TEST(CheckedModel, LoadsFromTheFilesItsCheckOpened) {
    const testing::LinkedModel model;
    const auto files = pocketsphinxModelIn(model.folder());
    const auto opened = openPocketsphinxModel(files);
    ASSERT_FALSE(opened.fault());
    for (const auto& file : opened.files) {
        model.damage(file.opened.path().lexically_relative(model.folder()).string(), garbage());
    }

    const auto decoder = Decoder::load(opened, DecoderSettings{});
    EXPECT_TRUE(decoder.part) << decoder.error;
    EXPECT_FALSE(Decoder::load(openPocketsphinxModel(files), DecoderSettings{}).part);
}

}  // namespace
}  // namespace velmora::testing
