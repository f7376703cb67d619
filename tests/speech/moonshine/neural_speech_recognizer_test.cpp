/*
 * Runs the neural recogniser on recordings, on silence and on damaged copies of its English model.
 * The end-to-end tests go through `recognise`, which feeds a request, waits for the end of its
 * task and returns the logged calls for checks on partials, finals, errors and word errors. The
 * damage tests start from a folder of links to the real model and spoil some of its files. The
 * last groups work one level lower: they open the model, alter the folder before or after that
 * check, and then load the decoder or detector from what was opened. All of this needs the real
 * model at VELMORA_ENGLISH_MODEL.
 */
#include "speech/moonshine/neural_recognition.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "speech/moonshine/moonshine_decoder.h"
#include "speech/streaming/silero_voice_detector.h"
#include "tests/speech/support/audio_feeder.h"
#include "tests/speech/support/microphone_audio.h"
#include "tests/speech/support/recordings.h"
#include "tests/speech/support/result_log.h"
#include "tests/speech/support/word_error_rate.h"
#include "tests/support/named_case.h"
#include "tests/support/sanitizer_build.h"
#include "tests/support/standard_error_capture.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

// Bounds the wait for one recognition, so a task that does not end fails its test instead of
// hanging the run.
constexpr auto generousTimeout = std::chrono::seconds(120);
const fs::path englishModel = VELMORA_ENGLISH_MODEL;

std::shared_ptr<RecognitionRequest> newRequest() {
    auto request = std::make_shared<RecognitionRequest>();
    request->setShouldReportPartialResults(true);
    return request;
}

// Runs one request from first sample to last call. The log is declared before the task because the
// task's handler writes into it and must not outlive it.
std::vector<ResultLog::Call> recognise(SpeechRecognizer& recognizer, const testing::MicrophoneAudio& audio,
                                       double speed = testing::allAtOnce) {
    auto request = newRequest();
    ResultLog log;
    auto task = recognizer.recognitionTask(request, log.handler());
    testing::feed(*request, audio, speed);
    request->endAudio();
    // A timeout marks the test as failed but goes on, since ASSERT macros cannot be used in a
    // function that returns a value. The caller then sees the calls logged so far.
    EXPECT_TRUE(log.waitForEnd(generousTimeout));
    // Dropped before the log is read, so a call made during the drop would be in the returned list
    // too and upset the tests that expect exactly one.
    task.reset();
    return log.calls();
}

// Gives an empty text both when there is no final and when the final is empty, so a test that must
// tell these apart also checks isFinal().
std::string finalText(const std::vector<ResultLog::Call>& calls) {
    return !calls.empty() && calls.back().isFinal() ? calls.back().result->bestTranscription.formattedString : "";
}

// A failed ASSERT in here leaves this helper but not the test that called it, so callers must cope
// with an empty list afterwards, as finalText does.
void expectPartialsThenOneFinal(const std::vector<ResultLog::Call>& calls) {
    ASSERT_FALSE(calls.empty());
    EXPECT_TRUE(calls.back().isFinal()) << (calls.back().error ? calls.back().error->description : "");
    // Writing i + 1 < size() leaves out the last call without the wrap that size() - 1 has at
    // zero. With three calls, 0 and 1 must be partials, so an early error or second final fails. A
    // lone final passes: partials are allowed here, not required.
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) EXPECT_TRUE(calls[i].isPartial()) << "call " << i;
}

testing::MicrophoneAudio withPause(const testing::Recording& recording, double pauseSeconds) {
    auto audio = testing::asMicrophoneAudio(recording);
    return testing::withSilence(std::move(audio), 0, static_cast<std::size_t>(pauseSeconds * audio.format.sampleRate));
}

// The recordings pocketsphinx scores 0.20 on at best. Moonshine writes
// punctuation and capitals itself.
TEST(NeuralSpeechRecognizer, TranscribesRecordedSpeechWithFewErrorsAndPunctuation) {
    const auto recognizer = neuralRecognizer(neuralModelIn(englishModel));
    ASSERT_TRUE(recognizer->isAvailable());
    testing::WordErrors total;
    std::size_t punctuated = 0;
    const auto recordings = testing::transcribedRecordings();
    for (const auto& recording : recordings) {
        SCOPED_TRACE(recording.name);
        const auto calls = recognise(*recognizer, withPause(recording, 1.0));
        expectPartialsThenOneFinal(calls);
        const auto text = finalText(calls);
        std::cout << recording.name << ": " << text << '\n';
        // Errors are added up across recordings and judged once at the end, so a poor result on
        // one can be made up for by the others.
        total += testing::wordErrors(recording.reference, text);
        // Adds one for a text with at least one mark, however many it has.
        punctuated += text.find_first_of(".,?!") != std::string::npos;
    }
    std::cout << "combined WER " << total.rate() << " over " << total.referenceWords << " words\n";
    EXPECT_LE(total.rate(), 0.10);
    // The division rounds down: of five recordings, two would have to be punctuated.
    EXPECT_GE(punctuated, recordings.size() / 2);
}

// Two recordings with a pause between them, delivered as a microphone does:
// words appear while the speech goes on, and the final joins both. Under a
// sanitizer a decode takes longer than the speech it hears, so the audio
// comes that much slower there.
TEST(NeuralSpeechRecognizer, ReportsWordsWhileAudioFlowsAndJoinsUtterances) {
    const auto recognizer = neuralRecognizer(neuralModelIn(englishModel));
    auto first = withPause(testing::librivoxRecording(880), 1.5);
    const auto second = withPause(testing::librivoxRecording(930), 1.0);
    // The samples are appended as they are and `first` keeps its format, so both recordings must
    // have come out with the same rate and channel count.
    first.samples.insert(first.samples.end(), second.samples.begin(), second.samples.end());

    // A speed of 1.0 is real time. With a slowdown of 4, for example, the speed is 0.25 and the
    // audio takes four times as long to arrive.
    const auto calls = recognise(*recognizer, first, 1.0 / testing::sanitizerSlowdown);
    expectPartialsThenOneFinal(calls);
    std::size_t partials = 0;
    // Calls marked as revisions are left out, so at least two other partials must come before the
    // final.
    for (const auto& call : calls) partials += call.isPartial() && !call.isRevision();
    EXPECT_GE(partials, 2u);
    const auto text = finalText(calls);
    // The reference has 16 words, about half from each recording. Two errors leave room for a
    // misheard word but not for a lost utterance, so this bound also proves the join.
    EXPECT_LE(testing::wordErrors("he was not an ill disposed young man he might even have been made amiable himself",
                                  text).errors,
              2u)
        << text;
    EXPECT_EQ(text.find("  "), std::string::npos) << text;
}

TEST(NeuralSpeechRecognizer, AudioWithoutSpeechGivesAnEmptyFinalResult) {
    const auto recognizer = neuralRecognizer(neuralModelIn(englishModel));
    // Interleaved stereo: 48000 frames times 2 channels times 3 seconds, 288000 zero samples.
    testing::MicrophoneAudio quiet{std::vector<float>(48000 * 2 * 3, 0.0f), {48000, 2}};
    const auto calls = recognise(*recognizer, quiet);
    // Exactly one call means that silence gives no partial either.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].isFinal());
    EXPECT_EQ(finalText(calls), "");
}

// Settings out of their range never reach the engine: the task ends in one
// error that names the field.
TEST(NeuralSpeechRecognizer, SettingsOutOfRangeEndInOneError) {
    NeuralSettings settings;
    settings.runtime.threads = 0;
    const auto recognizer = neuralRecognizer(neuralModelIn(englishModel), settings);
    // One second of silence: the error must come even for audio that valid settings would answer
    // with an empty final.
    testing::MicrophoneAudio quiet{std::vector<float>(48000 * 2, 0.0f), {48000, 2}};
    const auto calls = recognise(*recognizer, quiet);
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_TRUE(calls[0].error);
    EXPECT_NE(calls[0].error->description.find("threads"), std::string::npos) << calls[0].error->description;
}

// A copy of the English model in a folder of its own, one file damaged.
class DamagedModel {
public:
    DamagedModel() {
        // mkdtemp writes the unique name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/velmora-neural-model-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        for (const auto& entry : fs::directory_iterator(englishModel)) {
            // Links spare copying the large model files, but a damage must remove the link before
            // it writes under that name, or it would write through to the real model. The
            // canonical path makes the target absolute, so the link resolves from the temporary
            // folder even if the model's path is relative.
            fs::create_symlink(fs::canonical(entry.path()), folder_ / entry.path().filename());
        }
    }
    // remove_all deletes the links themselves and does not follow them, so the real model stays.
    ~DamagedModel() { fs::remove_all(folder_); }
    // A copy would name the same folder, and the first of the two destroyed would delete it under
    // the other.
    DamagedModel(const DamagedModel&) = delete;
    DamagedModel& operator=(const DamagedModel&) = delete;

    NeuralModelFiles files() const { return neuralModelIn(folder_); }
    fs::path file(const char* name) const { return folder_ / name; }
    // Replaces a file with the first `bytes` of `source`.
    void replace(const char* name, const fs::path& source, std::uintmax_t bytes) const {
        // Takes away the link, so the output stream creates a new regular file. A name that is
        // already gone is no error. `source` must not be this same name, as it is opened after the
        // removal.
        fs::remove(file(name));
        std::ifstream in(fs::canonical(source), std::ios::binary);
        std::ofstream out(file(name), std::ios::binary);
        std::vector<char> buffer(bytes);
        in.read(buffer.data(), static_cast<std::streamsize>(bytes));
        // gcount() is what was really read: asked for 200'000 bytes of a file of 150'000, this
        // writes 150'000 and not the buffer's zeros behind them.
        out.write(buffer.data(), in.gcount());
    }

private:
    fs::path folder_;
};

struct Damage {
    const char* name;
    std::function<void(const DamagedModel&)> apply;
    // What isAvailable() must say before any audio comes. It is false for damage that a file's
    // status shows (missing, a FIFO, two gibibytes long) and true for damage found by reading the
    // bytes. The recognition ends in an error either way.
    bool available;
};

class DamagedModels : public ::testing::TestWithParam<Damage> {};

// Nothing the engine prints may reach stderr, and the task ends with one error.
TEST_P(DamagedModels, EndInOneErrorWithNothingOnStderr) {
    const DamagedModel model;
    GetParam().apply(model);
    const auto recognizer = neuralRecognizer(model.files());
    EXPECT_EQ(recognizer->isAvailable(), GetParam().available);

    std::vector<ResultLog::Call> calls;
    // The capture spans the whole recognition, from the first sample to the drop of the task. The
    // recogniser is made before it, and the error is printed after it, to stdout.
    const auto written = testing::standardErrorDuring(
        [&] { calls = recognise(*recognizer, testing::asMicrophoneAudio(testing::librivoxRecording(880))); });
    EXPECT_EQ(written, "");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_TRUE(calls[0].error);
    std::cout << calls[0].error->description << '\n';
}

// The count passed to `replace` decides how far a damaged file gets. The encoder's first 5'000'000
// bytes keep its header, so it fails at the load, while tokenizer bytes under the decoder's name
// already lack the right magic bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedModels,
    ::testing::Values(
        Damage{"MissingDecoder", [](const DamagedModel& m) { fs::remove(m.file("decoder_model_merged.ort")); }, false},
        Damage{"TruncatedEncoder",
               [](const DamagedModel& m) { m.replace("encoder_model.ort", englishModel / "encoder_model.ort", 5'000'000); },
               true},
        Damage{"DecoderNotInItsFormat",
               [](const DamagedModel& m) { m.replace("decoder_model_merged.ort", englishModel / "tokenizer.bin", 200'000); },
               true},
        // Both load, as each other: only decoding shows they do not fit.
        Damage{"EncoderAndDecoderSwapped",
               [](const DamagedModel& m) {
                   // Both names must be free first, because create_symlink fails on one that
                   // exists. The new links lead to the real files, so neither depends on the links
                   // removed here.
                   fs::remove(m.file("encoder_model.ort"));
                   fs::remove(m.file("decoder_model_merged.ort"));
                   fs::create_symlink(fs::canonical(englishModel / "decoder_model_merged.ort"), m.file("encoder_model.ort"));
                   fs::create_symlink(fs::canonical(englishModel / "encoder_model.ort"), m.file("decoder_model_merged.ort"));
               },
               true},
        Damage{"TokenizerCutShort",
               [](const DamagedModel& m) { m.replace("tokenizer.bin", englishModel / "tokenizer.bin", 100'001); },
               true},
        Damage{"VoiceActivityModelDamaged",
               [](const DamagedModel& m) { m.replace("voice_activity.onnx", englishModel / "encoder_model.ort", 300'000); },
               true},
        Damage{"DecoderIsAFifo",
               [](const DamagedModel& m) {
                   // mkfifo does not replace an existing name: without the removal the intact
                   // decoder would stay in place.
                   fs::remove(m.file("decoder_model_merged.ort"));
                   ::mkfifo(m.file("decoder_model_merged.ort").c_str(), 0600);
               },
               false},
        Damage{"HugeSparseEncoder",
               [](const DamagedModel& m) {
                   fs::remove(m.file("encoder_model.ort"));
                   m.replace("encoder_model.ort", englishModel / "encoder_model.ort", 1'000'000);
                   // Lengthens the file with a hole to 2147483648 bytes, using hardly any disk
                   // space. It must act on the copy made just before, since through a link it
                   // would lengthen the real model. The wide type keeps the shift from overflowing
                   // an int.
                   fs::resize_file(m.file("encoder_model.ort"), std::uintmax_t{2} << 30);
               },
               false}),
    [](const auto& info) { return std::string(info.param.name); });

// The tokenizer and the voice detector's model are read through the
// descriptors their check opened: both replaced by garbage after the check
// change nothing. (The encoder and decoder likewise, below.)
TEST(CheckedNeuralModel, LoadsTheTokenizerAndDetectorItsCheckOpened) {
    const DamagedModel model;
    const auto opened = openNeuralModel(model.files());
    ASSERT_FALSE(opened.fault());
    // `replace` removes the name and writes a new file, so the descriptors opened above still hold
    // the old one. Overwriting the file in place would change what they read.
    model.replace("tokenizer.bin", englishModel / "encoder_model.ort", 300'000);
    model.replace("voice_activity.onnx", englishModel / "tokenizer.bin", 300'000);

    const NeuralSettings settings;
    const auto decoder = MoonshineDecoder::load(opened, settings.runtime);
    EXPECT_TRUE(decoder.part) << decoder.error;
    const auto detector = SileroVoiceDetector::load(opened.voiceActivity, settings.detector, settings.runtime,
                                                    settings.transcriber.longestUtteranceSeconds);
    EXPECT_TRUE(detector.part) << detector.error;
}

// The encoder and decoder are loaded from the bytes read through the
// descriptors their check opened: replaced after the check, they are never
// opened again by their paths (a FIFO there would hold the load for good).
struct Swap : NamedCase {
    std::function<void(const DamagedModel&)> apply;
};

class ModelSwappedAfterItsCheck : public ::testing::TestWithParam<Swap> {};

TEST_P(ModelSwappedAfterItsCheck, LoadsAndDecodesWhatWasChecked) {
    const DamagedModel model;
    const auto opened = openNeuralModel(model.files());
    ASSERT_FALSE(opened.fault());
    GetParam().apply(model);

    const NeuralSettings settings;
    const auto decoder = MoonshineDecoder::load(opened, settings.runtime);
    ASSERT_TRUE(decoder.part) << decoder.error;
    // The reference decoder comes from the untouched model. Its opened files are a temporary that
    // ends with this statement, so the decoder must hold all it needs once load returns.
    const auto intact = MoonshineDecoder::load(openNeuralModel(neuralModelIn(englishModel)), settings.runtime);
    ASSERT_TRUE(intact.part) << intact.error;
    // decode takes bare samples with no format beside them, so the conversion to 16000 a second
    // and one channel has to happen here.
    const auto audio = testing::asMicrophoneAudio(testing::librivoxRecording(880), {16000, 1});
    const auto text = decoder.part->decode(audio.samples);
    ASSERT_TRUE(text);
    // Equal texts show that the swap changed nothing; the error bound on the next line rules out
    // that both decoders are wrong alike.
    EXPECT_EQ(text, intact.part->decode(audio.samples));
    EXPECT_LE(testing::wordErrors(testing::librivoxRecording(880).reference, *text).errors, 1u) << *text;
    // Its tokens' evidence: at least one token a word, the end token likely.
    const auto& evidence = decoder.part->lastEvidence();
    EXPECT_GE(evidence.tokens, 8u);
    EXPECT_LT(evidence.meanLogProbability, 0.0);
    // With natural logarithms, a mean of -1.0 is a typical token probability of about 0.37, so the
    // decoder must be surer than that on average.
    EXPECT_GT(evidence.meanLogProbability, -1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelSwappedAfterItsCheck,
    ::testing::Values(Swap{"EncoderAndDecoderRemoved",
                           [](const DamagedModel& m) {
                               fs::remove(m.file("encoder_model.ort"));
                               fs::remove(m.file("decoder_model_merged.ort"));
                           }},
                      Swap{"EncoderAndDecoderFifos",
                           [](const DamagedModel& m) {
                               for (const char* name : {"encoder_model.ort", "decoder_model_merged.ort"}) {
                                   fs::remove(m.file(name));
                                   ::mkfifo(m.file(name).c_str(), 0600);
                               }
                           }},
                      Swap{"EncoderAndDecoderSwappedForEachOther",
                           [](const DamagedModel& m) {
                               // Sizes are taken from the real model, not from this folder, so the
                               // first replacement cannot affect the second. Each name ends up
                               // with the other's complete file, which a load by path would accept
                               // without complaint.
                               const auto whole = [](const char* name) { return fs::file_size(englishModel / name); };
                               m.replace("encoder_model.ort", englishModel / "decoder_model_merged.ort",
                                         whole("decoder_model_merged.ort"));
                               m.replace("decoder_model_merged.ort", englishModel / "encoder_model.ort",
                                         whole("encoder_model.ort"));
                           }}),
    caseName);

struct Truncation : NamedCase {
    const char* file;
    std::uintmax_t bytes;
    bool lastBytesCut = false;  // the file less its last `bytes`, else its first `bytes`
};

class TruncatedModel : public ::testing::TestWithParam<Truncation> {};

// An encoder or decoder cut short, its format's magic bytes kept so the
// check passes: the load refuses it, with nothing on stderr and no crash.
TEST_P(TruncatedModel, FailsToLoad) {
    const DamagedModel model;
    const auto source = englishModel / GetParam().file;
    const auto& cut = GetParam();
    // With lastBytesCut, a file of 10'000'000 bytes and a cut of 1'000'000 keeps the first
    // 9'000'000. The cut must not exceed the file's size, as the unsigned subtraction would wrap
    // to a huge count.
    model.replace(cut.file, source, cut.lastBytesCut ? fs::file_size(source) - cut.bytes : cut.bytes);
    const auto opened = openNeuralModel(model.files());
    // Makes sure that it is the load that refuses the file and not the check. Even the shortest
    // case, 8 bytes, holds the magic at offsets 4 to 7.
    ASSERT_FALSE(opened.fault());

    const NeuralSettings settings;
    // Declared outside the capture so that the result outlives it and can be examined once stderr
    // is restored.
    Loaded<MoonshineDecoder> decoder;
    const auto written =
        testing::standardErrorDuring([&] { decoder = MoonshineDecoder::load(opened, settings.runtime); });
    EXPECT_EQ(written, "");
    EXPECT_FALSE(decoder.part);
    EXPECT_NE(decoder.error, "");
}

// The cuts near the end matter as much as those near the start: there the header and most of the
// content are intact and just the tail is missing.
INSTANTIATE_TEST_SUITE_P(Cases, TruncatedModel,
                         ::testing::Values(Truncation{"EncoderHeaderOnly", "encoder_model.ort", 8},
                                           Truncation{"EncoderHalf", "encoder_model.ort", 6'000'000},
                                           Truncation{"DecoderFirstKilobyte", "decoder_model_merged.ort", 1024},
                                           Truncation{"DecoderHalf", "decoder_model_merged.ort", 15'000'000},
                                           Truncation{"DecoderLessItsLastKilobyte", "decoder_model_merged.ort", 1024,
                                                      true},
                                           Truncation{"EncoderLessItsLastMegabyte", "encoder_model.ort", 1'000'000,
                                                      true}),
                         caseName);

}  // namespace
}  // namespace velmora::testing
