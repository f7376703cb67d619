// The multilingual engine as a dictation runs it: a recognizer for a locale,
// a task fed a microphone's audio, partial results then one final; and a
// damaged or missing model ends in one error, with nothing on stderr.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "speech/whisper/whisper_recognition.h"
#include "tests/speech/support/audio_feeder.h"
#include "tests/speech/support/microphone_audio.h"
#include "tests/speech/support/result_log.h"
#include "tests/speech/support/word_error_rate.h"
#include "tests/support/standard_error_capture.h"
#include "tests/speech/whisper/asterisk_prompts.h"
#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

// A limit for a run that hangs, not a measure of speed: the wait ends as soon as the log has its
// end.
constexpr auto generousTimeout = std::chrono::seconds(120);
// The build supplies the path as a macro.
const fs::path multilingualModel = VELMORA_MULTILINGUAL_MODEL;

// Runs one whole recognition and returns the calls the result handler got, in order. The log is
// declared before the task, so it is destroyed after it and the handler never outlives its log
// within this function.
std::vector<ResultLog::Call> recognise(SpeechRecognizer& recognizer, const MicrophoneAudio& audio) {
    auto request = std::make_shared<RecognitionRequest>();
    request->setShouldReportPartialResults(true);
    ResultLog log;
    auto task = recognizer.recognitionTask(request, log.handler());
    // Audio goes in after the task has its request and handler; endAudio then tells the recognizer
    // that no more will come, which it needs in order to finish.
    feed(*request, audio, allAtOnce);
    request->endAudio();
    // A timeout marks the test as failed but does not stop here, so the caller still gets the
    // calls made so far.
    EXPECT_TRUE(log.waitForEnd(generousTimeout));
    // Lets go of the task before the calls are copied out.
    task.reset();
    return log.calls();
}

TEST(MultilingualRecognizer, TranscribesFrenchIntoPartialsThenOneFinal) {
    const auto prompts = asteriskPrompts("fr", 1, 10.0);
    // The list is empty when the French packages are not installed; stopping here keeps prompts[0]
    // within range.
    ASSERT_EQ(prompts.size(), 1u);
    const auto recognizer = multilingualRecognizer({whisperModelIn(multilingualModel), "fr"});
    ASSERT_TRUE(recognizer->isAvailable());
    const auto calls = recognise(*recognizer, withSilence(asMicrophoneAudio(prompts[0]), 24000, 48000));
    // back() on an empty vector is undefined, so this must stop the test before the next lines.
    ASSERT_FALSE(calls.empty());
    // If the last call is an error, its description goes into the failure message.
    ASSERT_TRUE(calls.back().isFinal()) << (calls.back().error ? calls.back().error->description : "");
    // Looks at all calls but the last. Writing i + 1 < size() avoids subtracting from an unsigned
    // size.
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) EXPECT_TRUE(calls[i].isPartial()) << "call " << i;
    const auto text = calls.back().result->bestTranscription.formattedString;
    // Accents and case are folded on both sides, so they cost no errors. Numbers are not turned
    // into digits here, so a number written the other way counts against the 0.4 allowed.
    EXPECT_LE(wordErrors(foldedAccents(prompts[0].reference), foldedAccents(text)).rate(), 0.4)
        << prompts[0].reference << " | " << text;
}

// The multilingual model in a folder of its own, links to the set-up's
// files, so one can be damaged.
class DamagedModel {
public:
    // mkdtemp writes the folder's real name over the X's, so the pattern has to be a writable
    // array and not a string literal.
    DamagedModel() {
        char pattern[] = "/tmp/velmora-multilingual-model-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        for (const auto& entry : fs::directory_iterator(multilingualModel)) {
            // The link targets are made absolute, since a relative one would be looked up from the
            // new folder and lead nowhere.
            fs::create_symlink(fs::canonical(entry.path()), folder_ / entry.path().filename());
        }
    }
    // remove_all deletes links, not what they point to, so the shared model survives the clean-up.
    ~DamagedModel() { fs::remove_all(folder_); }
    // A copy would name the same folder, and the first of the two destroyed would delete it under
    // the other.
    DamagedModel(const DamagedModel&) = delete;
    DamagedModel& operator=(const DamagedModel&) = delete;

    // The language is German although the test feeds a French prompt. The cases end in an error,
    // so no transcript is ever compared.
    MultilingualModel model() const { return {whisperModelIn(folder_), "de"}; }
    fs::path file(const char* name) const { return folder_ / name; }
    // Replaces a file with the first `bytes` of the model's file `source`.
    void replace(const char* name, const char* source, std::uintmax_t bytes) const {
        // The source is read from the undamaged model, so a file can be replaced with a shortened
        // form of itself.
        const auto from = fs::canonical(multilingualModel / source);
        // The link has to go before the file is written. Opening it for output would follow the
        // link and cut down the shared model's own file.
        fs::remove(file(name));
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(file(name), std::ios::binary);
        std::vector<char> buffer(bytes);
        in.read(buffer.data(), static_cast<std::streamsize>(bytes));
        // Writes as many bytes as were read, so a source shorter than `bytes` is copied whole and
        // not padded with zeros.
        out.write(buffer.data(), in.gcount());
    }
    void swap(const char* first, const char* second) const {
        // Both links go first, because create_symlink fails on a name that is taken.
        fs::remove(file(first));
        fs::remove(file(second));
        fs::create_symlink(fs::canonical(multilingualModel / second), file(first));
        fs::create_symlink(fs::canonical(multilingualModel / first), file(second));
    }

private:
    fs::path folder_;
};

// One way to spoil a model, and what the status check should say about it.
struct Damage : NamedCase {
    // Changes files in the temporary folder. It can take a const model because the object itself,
    // a path, stays the same.
    std::function<void(const DamagedModel&)> apply;
    bool available;  // the status check alone passes
};
class DamagedModels : public ::testing::TestWithParam<Damage> {};

// The damage is done before the recognizer is made, so neither its status check nor its loading
// ever sees the whole model.
TEST_P(DamagedModels, EndInOneErrorWithNothingOnStderr) {
    const DamagedModel damaged;
    GetParam().apply(damaged);
    const auto recognizer = multilingualRecognizer(damaged.model());
    // Missing files and a FIFO are noticed here. Damage inside a regular file is not, and has to
    // surface as an error once recognition runs.
    EXPECT_EQ(recognizer->isAvailable(), GetParam().available);

    const auto prompts = asteriskPrompts("fr", 1, 10.0);
    ASSERT_EQ(prompts.size(), 1u);
    std::vector<ResultLog::Call> calls;
    // The capture covers the recognition and nothing else; the lambda hands its calls out by
    // reference because the capture's own result is the text written to stderr.
    const auto written =
        testing::standardErrorDuring([&] { calls = recognise(*recognizer, asMicrophoneAudio(prompts[0])); });
    EXPECT_EQ(written, "");
    // Exactly one call, so no partial result may come before the error and no second report after
    // it.
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_TRUE(calls[0].error);
    // Shows the message in the test's output; the test requires that there is an error but not
    // what it says.
    std::cout << calls[0].error->description << '\n';
}

// Giving `replace` the same name twice cuts a file short, while a different source puts foreign
// content under the right name: the first 4,000 bytes of the encoder stand in for the added
// tokens, for instance. The cases thus reach the weights, the vocabulary, the settings and the
// voice activity model, each alone, with the other files intact.
INSTANTIATE_TEST_SUITE_P(
    MultilingualRecognizer, DamagedModels,
    ::testing::Values(
        Damage{"MissingDecoder", [](const DamagedModel& m) { fs::remove(m.file("decoder.onnx")); }, false},
        Damage{"MissingLanguageList", [](const DamagedModel& m) { fs::remove(m.file("languages.txt")); }, false},
        Damage{"TruncatedEncoder", [](const DamagedModel& m) { m.replace("encoder.onnx", "encoder.onnx", 5'000'000); },
               true},
        // It loads and runs, but its cross-attention cannot share one cache
        // among a beam's hypotheses.
        Damage{"DecoderAsExported",
               [](const DamagedModel& m) {
                   // The name must be free before the new link can take it.
                   fs::remove(m.file("decoder.onnx"));
                   fs::create_symlink(VELMORA_MULTILINGUAL_EXPORTED_DECODER, m.file("decoder.onnx"));
               },
               true},
        Damage{"DecoderNotOnnx", [](const DamagedModel& m) { m.replace("decoder.onnx", "vocab.json", 200'000); }, true},
        // Both load as models: only their inputs show they do not fit.
        Damage{"EncoderAndDecoderSwapped", [](const DamagedModel& m) { m.swap("encoder.onnx", "decoder.onnx"); }, true},
        Damage{"VocabularyCutShort", [](const DamagedModel& m) { m.replace("vocab.json", "vocab.json", 100'001); }, true},
        Damage{"AddedTokensNotJson",
               [](const DamagedModel& m) { m.replace("added_tokens.json", "encoder.onnx", 4'000); }, true},
        Damage{"GenerationConfigCutShort",
               [](const DamagedModel& m) { m.replace("generation_config.json", "generation_config.json", 1'000); },
               true},
        Damage{"VoiceActivityModelDamaged",
               [](const DamagedModel& m) { m.replace("voice_activity.onnx", "encoder.onnx", 300'000); }, true},
        Damage{"DecoderIsAFifo",
               [](const DamagedModel& m) {
                   // Opening a FIFO for reading normally blocks until someone opens it for
                   // writing, and nobody does here. The status must therefore come out false from
                   // the kind of file, and the recognition must end without waiting on it, or it
                   // would run into the timeout.
                   fs::remove(m.file("decoder.onnx"));
                   ::mkfifo(m.file("decoder.onnx").c_str(), 0600);
               },
               false}),
    caseName);

}  // namespace
}  // namespace velmora::testing
