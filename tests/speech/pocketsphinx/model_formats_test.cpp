/*
 * Runs the readers and checkers of acoustic and language model files on real installed models and
 * on altered copies, and compares the dimensions and fault texts they give. An altered copy starts
 * as the bytes of a real file, is edited in memory and goes to a scratch folder, so the installed
 * files stay as they are. The readers return facts together with a fault, while the senone dump
 * and language model checks return only the fault; in both, an empty fault means the file was
 * accepted. The expected numbers belong to the models installed under /usr/share, and several
 * recur across the tests because the parts of one model must agree.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "speech/pocketsphinx/feature_parameters.h"
#include "speech/pocketsphinx/language_model_file.h"
#include "speech/pocketsphinx/model_definition.h"
#include "speech/pocketsphinx/senone_dump.h"
#include "speech/pocketsphinx/sphinx_parameter_file.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

// Debian's US English model (binary model definition, phonetically tied),
// and two models from pocketsphinx's test data: continuous with a text model
// definition and plain mixture weights, and semi-continuous with five states
// and a big-endian, clustered senone dump.
const fs::path english = "/usr/share/pocketsphinx/model/en-us/en-us";
const fs::path continuous = "/usr/share/pocketsphinx/test/data/an4_ci_cont";
const fs::path semiContinuous = "/usr/share/pocketsphinx/test/data/tidigits/hmm";

// Reads in binary mode so that offsets into the string are offsets into the file. A file that
// can't be opened gives an empty string, not an error.
std::string contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Files written for one test, removed with it.
class Scratch {
public:
    // The process id keeps test processes that run side by side apart. Two objects alive in one
    // process would share the folder, and the first to go would delete the other's files, so a
    // test holds one at a time.
    Scratch() : folder_(fs::temp_directory_path() / ("velmora-formats-" + std::to_string(::getpid()))) {
        fs::create_directories(folder_);
    }
    ~Scratch() {
        // With an error code, a failed removal is not thrown out of the destructor, which would
        // end the test process.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    fs::path write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the file is complete before a reader gets its path. Writing the same name again replaces
        // the old bytes, which lets a loop reuse one name for its cases.
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        return folder_ / name;
    }

private:
    fs::path folder_;
};

TEST(SphinxParameterFile, ReadsTheShapesOfRealFiles) {
    const auto means = readSphinxParameters(english / "means", ParameterLayout::gaussians, ParameterValues::checked);
    ASSERT_TRUE(means.facts) << means.fault;
    // The second number says how many vector lengths end the list: 3 is followed by 13, 13, 13
    // here, and 4 by 12, 24, 3, 12 in the semi-continuous model below.
    EXPECT_EQ(means.facts->dimensions, (std::vector<std::int32_t>{42, 3, 128, 13, 13, 13}));
    const auto semi =
        readSphinxParameters(semiContinuous / "means", ParameterLayout::gaussians, ParameterValues::checked);
    ASSERT_TRUE(semi.facts) << semi.fault;
    EXPECT_EQ(semi.facts->dimensions, (std::vector<std::int32_t>{1, 4, 256, 12, 24, 3, 12}));
    const auto weights = readSphinxParameters(continuous / "mixture_weights", ParameterLayout::threeDimensions,
                                              ParameterValues::checked);
    ASSERT_TRUE(weights.facts) << weights.fault;
    EXPECT_EQ(weights.facts->dimensions, (std::vector<std::int32_t>{102, 1, 1}));
}

// The same transition matrices in the other byte order and in the old
// header layout read alike; damage that only the header or the checksum
// shows is a fault.
TEST(SphinxParameterFile, HandlesByteOrderOldHeadersAndChecksums) {
    const Scratch scratch;
    const std::string original = contents(english / "transition_matrices");
    // "endhdr\n" is 7 characters long, so this is the offset of the first binary byte, the start
    // of the byte-order mark.
    const auto headerEnd = original.find("endhdr\n") + 7;

    std::string swapped = original;
    // Reverses each 4-byte word, bytes 0 1 2 3 becoming 3 2 1 0. Starting at the mark swaps it
    // along with the counts, values and checksum, so the file stays consistent in the other byte
    // order; any other start would misalign the words.
    for (std::size_t word = headerEnd; word + 4 <= swapped.size(); word += 4) {
        std::swap(swapped[word], swapped[word + 3]);
        std::swap(swapped[word + 1], swapped[word + 2]);
    }
    // Without "chksum0" there is no checksum after the values.
    const std::string oldLayout = "1.0\nsome comment\n*end_comment*\n" +
                                  original.substr(headerEnd, original.size() - headerEnd - 4);
    std::string checksumWrong = original;
    // The middle lies among the 42 x 3 x 4 = 504 values, so the header, counts and file size still
    // fit and only the sum differs.
    checksumWrong[checksumWrong.size() / 2] ^= 0x01;
    std::string noEnd = original;
    // The replacement has the same length, so nothing after it moves. The reader no longer sees an
    // end and takes "endhdx" for an entry name with nothing behind it.
    noEnd.replace(noEnd.find("endhdr"), 6, "endhdx");

    for (const auto& [name, bytes, fault] : {std::tuple{"swapped", swapped, ""},
                                             std::tuple{"old layout", oldLayout, ""},
                                             std::tuple{"checksum wrong", checksumWrong, "fails its checksum"},
                                             std::tuple{"header without end", noEnd,
                                                        "has a header entry without a value"}}) {
        SCOPED_TRACE(name);
        const auto read = readSphinxParameters(scratch.write("matrices", bytes), ParameterLayout::threeDimensions,
                                                ParameterValues::checked);
        EXPECT_EQ(read.fault, fault);
        if (read.facts) {
            EXPECT_EQ(read.facts->dimensions, (std::vector<std::int32_t>{42, 3, 4}));
        }
    }
}

TEST(ModelDefinition, ReadsBinaryAndTextFormats) {
    // In the continuous model every phone is a base phone with states of its own: 34 x 3 = 102
    // senones. The English model's 137095 phones share 5126.
    for (const auto& [path, basePhones, phones, states, senones] :
         {std::tuple{english / "mdef", 42u, 137095, 3, 5126}, std::tuple{continuous / "mdef", 34u, 34, 3, 102},
          std::tuple{semiContinuous / "mdef", 34u, 430, 5, 670}}) {
        SCOPED_TRACE(path);
        const auto definition = readModelDefinition(path);
        // The facts are dereferenced below, so a failure here ends the test and skips the
        // remaining models.
        ASSERT_TRUE(definition.facts) << definition.fault;
        EXPECT_EQ(definition.facts->basePhones.size(), basePhones);
        EXPECT_EQ(definition.facts->phones, phones);
        EXPECT_EQ(definition.facts->statesPerPhone, states);
        EXPECT_EQ(definition.facts->senones, senones);
    }
}

// Each line below is one the engine's text reader ends the process on.
TEST(ModelDefinition, RejectsTextThatEndsTheEngine) {
    const Scratch scratch;
    const std::string original = contents(continuous / "mdef");
    // Changes the first match only. The text must match the file to the space: if it isn't found,
    // replace() throws, so a case can't pass on an unedited file by mistake.
    const auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = original;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The file has 102 senones, numbered 0 to 101, so 500 is out of range; raising the count to
    // 110 leaves 102 to 109 unused.
    for (const auto& [name, text, fault] : {
             std::tuple{"senone beyond the count", edited("   AE   -   - -    n/a    1    3    4    5    N",
                                                          "   AE   -   - -    n/a    1    3    4  500    N"),
                        "has a state with an unknown senone"},
             std::tuple{"base phone repeated in another case", edited("   AE   -", "   aa   -"),
                        "repeats a base phone"},
             std::tuple{"senones nobody uses", edited("102 n_tied_state", "110 n_tied_state"),
                        "has a senone that no phone uses"},
             std::tuple{"unknown version", edited("0.3", "0.4"),
                        "is neither a binary nor a version 0.3 model definition"},
             std::tuple{"cut inside a phone line", original.substr(0, original.size() / 2),
                        "has a damaged phone line"}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readModelDefinition(scratch.write("mdef", text)).fault, fault);
    }
}

TEST(SenoneDump, ChecksBothByteOrdersAgainstTheModel) {
    // The three numbers are those the other parts of the same model give: the second and third
    // dimensions of its means, then the senone count of its model definition.
    EXPECT_EQ(senoneDumpFault(english / "sendump", {3, 128, 5126}), "");
    EXPECT_EQ(senoneDumpFault(semiContinuous / "sendump", {4, 256, 670}), "");
    // The file is intact here; only the model it is compared with differs.
    EXPECT_EQ(senoneDumpFault(english / "sendump", {3, 128, 5000}),
              "does not match the number of senones of the model definition");

    // A header string longer than the engine's buffer.
    const Scratch scratch;
    std::string overlong = contents(english / "sendump");
    // This is the second-lowest byte of a little-endian length, so 0x0030 becomes 0x0830: 48 + 8 x
    // 256 = 2096.
    overlong[34 + 1] = 0x08;  // the header string's length, 48, becomes 2096
    EXPECT_EQ(senoneDumpFault(scratch.write("sendump", overlong), {3, 128, 5126}), "has a damaged header string");
}

TEST(FeatureParameters, AcceptsRealSettingsAndRejectsWhatEndsTheEngine) {
    const Scratch scratch;
    for (const auto& [name, text, fault] : {
             // Settings a file leaves out take their defaults, so an empty file is accepted and a
             // case needs only the lines it is about. The sub-vector list fails because 39
             // coefficients end at index 38, short of 40. In the last case, 4 x 2147483647 would
             // wrap to -4 in 32 bits.
             std::tuple{"Debian's", contents(english / "feat.params"), ""},
             std::tuple{"semi-continuous", contents(semiContinuous / "feat.params"), ""},
             std::tuple{"none", std::string(), ""},
             std::tuple{"unknown CMN", std::string("-cmn bogus\n"), "has an invalid value for -cmn"},
             std::tuple{"sub-vector past the feature", std::string("-svspec 0-12/13-40\n"),
                        "has an invalid sub-vector list"},
             std::tuple{"filters above half the sampling rate", std::string("-upperf 9000\n"),
                        "sets a filter bank outside the sampling rate"},
             std::tuple{"value missing", std::string("-lowerf 130\n-upperf\n"), "has a setting without a value"},
             std::tuple{"unknown setting", std::string("-lowerff 130\n"), "has an unknown setting"},
             // Four times as many as a feature length would not fit 32 bits.
             std::tuple{"absurd coefficient count", std::string("-ceplen 2147483647\n-feat 1s_c_d_ld_dd\n"),
                        "sets an impossible number of coefficients"}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readFeatureParameters(scratch.write("feat.params", text)).fault, fault);
    }
    const auto split = readFeatureParameters(english / "feat.params");
    ASSERT_TRUE(split.facts);
    // Each sub-vector range includes both ends, so 0-12 is 13 coefficients. The continuous model
    // below keeps the same 39 in a single stream.
    EXPECT_EQ(split.facts->streamLengths, (std::vector<std::int32_t>{13, 13, 13}));
    EXPECT_EQ(readFeatureParameters(continuous / "feat.params").facts->streamLengths, std::vector<std::int32_t>{39});
}

TEST(LanguageModelFile, AcceptsTrieModelsOfTheirExactSize) {
    EXPECT_EQ(languageModelFault("/usr/share/pocketsphinx/model/en-us/en-us.lm.bin"), "");
    EXPECT_EQ(languageModelFault("/usr/share/pocketsphinx/test/data/turtle.lm.bin"), "");

    const Scratch scratch;
    const std::string turtle = contents("/usr/share/pocketsphinx/test/data/turtle.lm.bin");
    std::string fourGram = turtle;
    // Byte 19 holds the order, right after the title. The size is unchanged, so the fault must
    // come from the order itself.
    fourGram[19] = 4;
    EXPECT_EQ(languageModelFault(scratch.write("order", fourGram)), "has an unsupported order");
    // One extra byte is enough, even a zero, since the size must match exactly.
    EXPECT_EQ(languageModelFault(scratch.write("longer", turtle + '\0')), "has data after its end");
    // This is the start of a language model in the ARPA text format, which lacks the binary title.
    EXPECT_EQ(languageModelFault(scratch.write("arpa", "\\data\\\nngram 1=1\n")),
              "is not a binary trie language model");
}

}  // namespace
}  // namespace velmora::testing
