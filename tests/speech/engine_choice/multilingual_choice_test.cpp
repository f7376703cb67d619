// Which locales the multilingual model folder serves: a locale's own folder
// wins, English keeps its own engine, the first multilingual folder found
// decides by its list of languages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "speech/engine_choice/model_locator.h"
#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

class MultilingualChoice : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = fs::temp_directory_path() / ("velmora-multilingual-" + std::to_string(::getpid()));
        for (const char* folder : {"home/velmora-speech/models/multilingual", "home/velmora-speech/models/fr_CA",
                                   "home/velmora-speech/models/en", "second/velmora-speech/models/multilingual",
                                   "damaged/velmora-speech/models/multilingual"}) {
            fs::create_directories(root / folder);
        }
        std::ofstream(root / "home/velmora-speech/models/en/encoder_model.ort") << "ORTM";
        std::ofstream(root / "home/velmora-speech/models/multilingual/languages.txt") << "de\nes\nfr\npt\n";
        std::ofstream(root / "home/velmora-speech/models/multilingual/encoder.onnx") << "\x08";
        // Never reached: the first multilingual folder decides.
        std::ofstream(root / "second/velmora-speech/models/multilingual/languages.txt") << "it\n";
        std::ofstream(root / "damaged/velmora-speech/models/multilingual/languages.txt") << "de\n\xff\n";
    }
    static void TearDownTestSuite() { fs::remove_all(root); }

    static inline fs::path root;
};

struct Choice : NamedCase {
    const char* identifier;
    const char* language;  // served by the multilingual model in it; null: another engine or none
    bool found;
};
class MultilingualChoiceTable : public MultilingualChoice, public ::testing::WithParamInterface<Choice> {};

TEST_P(MultilingualChoiceTable, GivesTheListedLanguagesTheMultilingualModel) {
    const auto model = ModelLocator({root / "home", root / "second"}).locate(GetParam().identifier);
    ASSERT_EQ(model.has_value(), GetParam().found);
    if (!model) return;
    const auto* multilingual = std::get_if<MultilingualModel>(&*model);
    if (GetParam().language == nullptr) {
        EXPECT_FALSE(multilingual);
        return;
    }
    ASSERT_TRUE(multilingual);
    EXPECT_EQ(multilingual->language, GetParam().language);
    EXPECT_EQ(multilingual->files, whisperModelIn(root / "home/velmora-speech/models/multilingual"));
}

INSTANTIATE_TEST_SUITE_P(
    EngineChoice, MultilingualChoiceTable,
    ::testing::Values(Choice{"German", "de_DE", "de", true}, Choice{"MexicanSpanish", "es-MX", "es", true},
                      Choice{"BrazilianPortuguese", "pt_BR.UTF-8", "pt", true},
                      Choice{"FrenchOfFrance", "fr_FR", "fr", true},
                      Choice{"OwnFolderWins", "fr_CA", nullptr, true},
                      Choice{"EnglishKeepsItsEngine", "en_GB", nullptr, true},
                      Choice{"NotListedHere", "it_IT", nullptr, false},
                      Choice{"NotServedAtAll", "ja_JP", nullptr, false}),
    caseName);

// English keeps its own engine, which the multilingual model revises in a
// loud room, whatever languages it serves on its own; no other language is
// revised, and a folder without the model is passed over.
TEST_F(MultilingualChoice, RevisesEnglishOnly) {
    const ModelLocator locator({root / "second", root / "home"});
    for (const char* english : {"en", "en_GB", "en-US", "en_US.UTF-8"}) {
        SCOPED_TRACE(english);
        const auto reviser = locator.englishReviser(english);
        ASSERT_TRUE(reviser);
        EXPECT_EQ(reviser->language, "en");
        EXPECT_EQ(reviser->files, whisperModelIn(root / "home/velmora-speech/models/multilingual"));
    }
    for (const char* other : {"de_DE", "fr_CA", "eng", "english", "", "../en"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(locator.englishReviser(other));
    }
    EXPECT_FALSE(ModelLocator({root / "second"}).englishReviser("en_US"));
}

TEST_F(MultilingualChoice, AListThatCannotBeReadServesNoLanguage) {
    EXPECT_FALSE(ModelLocator({root / "damaged", root / "home"}).locate("de_DE"));
}

}  // namespace
}  // namespace velmora::testing
