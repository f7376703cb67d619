/*
 * Checks which model `ModelLocator` picks for a locale identifier, using a tree of model folders
 * made in the temporary directory. The fixture builds the tree before a suite and removes it
 * after; the table's body then locates each identifier and compares the kind of model and its
 * paths with what the row expects. Rows cover the order of the directories, the step from a region
 * to its language, Debian's English model and identifiers that must not turn into paths. Two
 * further tests cover a NUL inside an identifier and an empty search path.
 */
#include "speech/engine_choice/model_locator.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

const fs::path debianModel = "/usr/share/pocketsphinx/model/en-us";

// Three data directories, most important first, each with some model folders;
// some folders exist only to be found by a locator that trusts the identifier.
class ModelLocatorTest : public ::testing::Test {
protected:
    // Runs once for each suite that uses the fixture, and each instantiation of the table is a
    // suite of its own. The tree is thus built and removed several times in one process, always
    // under the same path.
    static void SetUpTestSuite() {
        // The process id keeps test programs that run at the same time from sharing, and deleting,
        // each other's tree.
        root = fs::temp_directory_path() / ("velmora-locator-" + std::to_string(::getpid()));
        // `de_DE` exists in two directories to show that the earlier one wins. Creating `de/AT`
        // also creates `de`, the folder that serves `de_AT`. The pocketsphinx folders stay empty,
        // so the locator has to find them by the folder alone.
        for (const char* folder : {"home/velmora-speech/models/de_DE", "home/velmora-speech/models/en_GB",
                                   "home/velmora-speech/models/.hidden", "home/velmora-speech/models/de/AT",
                                   "first/velmora-speech/models/de_DE", "first/velmora-speech/models/fr_CA",
                                   "second/velmora-speech/models/it_IT", "home/velmora-speech/models/pt",
                                   "first/velmora-speech/models/pt_BR", "second/velmora-speech/models/pt_PT"}) {
            fs::create_directories(root / folder);
        }
        // A folder holding the neural encoder is a neural model, whatever else it holds.
        for (const char* folder : {"home/velmora-speech/models/pt", "second/velmora-speech/models/pt_PT"}) {
            std::ofstream(root / folder / "encoder_model.ort") << "ORTM";
        }
    }
    static void TearDownTestSuite() { fs::remove_all(root); }

    static fs::path models(const char* directory) { return root / directory / "velmora-speech/models"; }
    static ModelLocator locator() { return ModelLocator({root / "home", root / "first", root / "second"}); }

    static inline fs::path root;
};

enum class Engine { pocketsphinx, neural };

struct Expected {
    const char* identifier;
    // Without a value, the locator must find nothing.
    std::optional<fs::path> folder;  // under the test root; empty path: Debian's model
    Engine engine = Engine::pocketsphinx;

    // GoogleTest finds this by argument-dependent lookup and prints the identifier in its messages
    // instead of the bytes of the struct.
    friend void PrintTo(const Expected& expected, std::ostream* out) { *out << '"' << expected.identifier << '"'; }
};

// `WithParamInterface` adds only the parameter; `TestWithParam` would bring in a second
// `::testing::Test` base beside the fixture's.
class ModelLocatorTable : public ModelLocatorTest, public ::testing::WithParamInterface<Expected> {};

TEST_P(ModelLocatorTable, FindsTheFirstInstalledModel) {
    const auto& param = GetParam();
    const auto model = locator().locate(param.identifier);
    if (!param.folder) {
        EXPECT_FALSE(model);
        return;
    }
    ASSERT_TRUE(model);
    if (param.engine == Engine::neural) {
        // `get_if` gives null when the variant holds the other engine's files, so a wrong engine
        // fails the assertion below instead of throwing.
        const auto* files = std::get_if<NeuralModelFiles>(&*model);
        ASSERT_TRUE(files);
        EXPECT_EQ(*files, neuralModelIn(root / *param.folder));
        return;
    }
    const auto* files = std::get_if<PocketsphinxModelFiles>(&*model);
    ASSERT_TRUE(files);
    if (param.folder->empty()) {
        EXPECT_EQ(files->acousticModel, debianModel / "en-us");
        EXPECT_EQ(files->languageModel, debianModel / "en-us.lm.bin");
        EXPECT_EQ(files->dictionary, debianModel / "cmudict-en-us.dict");
    } else {
        const auto folder = root / *param.folder;
        EXPECT_EQ(files->acousticModel, folder / "acoustic");
        EXPECT_EQ(files->languageModel, folder / "language.lm.bin");
        EXPECT_EQ(files->dictionary, folder / "dictionary.dict");
    }
}

// A region's own folder in a later directory beats the language's folder in an earlier one:
// `pt_BR` is found in `first` although `home` has `pt`. Only `pt-AO`, which has no folder of its
// own, falls back to `pt`.
INSTANTIATE_TEST_SUITE_P(
    Installed, ModelLocatorTable,
    ::testing::Values(Expected{"en_US", fs::path()}, Expected{"en-US", fs::path()}, Expected{"en", fs::path()},
                      Expected{"en_GB", fs::path("home/velmora-speech/models/en_GB")},
                      Expected{"de_DE", fs::path("home/velmora-speech/models/de_DE")},
                      Expected{"fr_CA", fs::path("first/velmora-speech/models/fr_CA")},
                      Expected{"it_IT", fs::path("second/velmora-speech/models/it_IT")},
                      // The language's folder serves each of its regions without a folder of their own.
                      Expected{"de_AT", fs::path("home/velmora-speech/models/de")},
                      Expected{"pt_BR", fs::path("first/velmora-speech/models/pt_BR")},
                      Expected{"pt_PT", fs::path("second/velmora-speech/models/pt_PT"), Engine::neural},
                      Expected{"pt-AO", fs::path("home/velmora-speech/models/pt"), Engine::neural},
                      Expected{"pt", fs::path("home/velmora-speech/models/pt"), Engine::neural}),
    [](const auto& info) {
        std::string name;
        // Test names may not hold punctuation, so other characters become their code: `en_US`
        // gives `enx95US` and `en-US` gives `enx45US`, which keeps the two apart. The `unsigned
        // char` matters because `isalnum` is undefined for negative values.
        for (unsigned char c : std::string(info.param.identifier)) {
            name += std::isalnum(c) ? std::string(1, char(c)) : "x" + std::to_string(c);
        }
        return name;
    });

// `fr_FR` shows that another region's folder, here `fr_CA`, does not stand in for a missing one.
INSTANTIATE_TEST_SUITE_P(
    NotInstalled, ModelLocatorTable,
    ::testing::Values(Expected{"fr_FR", std::nullopt}, Expected{"EN_us", std::nullopt},
                      Expected{"en_US.UTF-8", std::nullopt}),
    [](const auto& info) { return std::string("Index") + std::to_string(info.index); });

// Each of these would reach an existing folder if it became a path.
INSTANTIATE_TEST_SUITE_P(UnsafeIdentifiers, ModelLocatorTable,
                         ::testing::Values(Expected{"", std::nullopt}, Expected{".", std::nullopt},
                                           Expected{"..", std::nullopt}, Expected{"../models/de_DE", std::nullopt},
                                           Expected{".hidden", std::nullopt}, Expected{"de/AT", std::nullopt},
                                           Expected{"/etc", std::nullopt}),
                         [](const auto& info) { return std::string("Index") + std::to_string(info.index); });

TEST_F(ModelLocatorTest, IdentifierWithNulFindsNothing) {
    // The length is given because the constructor would otherwise stop at the NUL and yield
    // `de_DE`, which is installed. The seven characters are the five of `de_DE`, the NUL and the
    // `x`.
    EXPECT_FALSE(locator().locate(std::string("de_DE\0x", 7)));
}

// With no directories to search, only the English model outside the search path can be found.
TEST_F(ModelLocatorTest, EmptySearchPathStillServesDebianModel) {
    const ModelLocator bare({});
    EXPECT_TRUE(bare.locate("en_US"));
    EXPECT_FALSE(bare.locate("de_DE"));
}

}  // namespace
}  // namespace velmora::testing
