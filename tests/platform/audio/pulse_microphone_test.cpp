/*
 * Runs PulseMicrophone against virtual audio servers and checks opening, the reported format, the
 * delivered samples, stopping, losing the source, and servers that are missing, frozen or busy. A
 * test first brings its server into the wanted state and points this process at it, and only then
 * opens the microphone, because opening is what looks for the source. Steps answer through
 * callbacks; answerOf turns each answer into a return value, where nullopt means success. Audio
 * goes to a RecordingSink, filled from another thread, so the tests wait for a condition on the
 * recording instead of reading it right after a start.
 */
#include "platform/audio/pulse_microphone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <future>
#include <thread>

#include "platform/audio/pulse_loop_lock.h"

#include "tests/platform/audio/microphone_answer.h"
#include "tests/platform/audio/recording_sink.h"
#include "tests/platform/audio/test_environment.h"
#include "tests/support/audio_server_sockets.h"
#include "tests/support/named_case.h"
#include "tests/support/virtual_microphone.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using Kind = VirtualMicrophone::Kind;

// Differs from the "(no answer)" of answerOf, so a comparison with this text passes only when the
// microphone itself gave up, not when the helper's own bound of 20 seconds ran out.
const std::string noAnswer = "the audio server did not answer in time";

// A microphone on a connection of its own.
struct Capture {
    // One timeout bounds both the connection and the microphone on it, so a test that shortens it
    // shortens every wait.
    explicit Capture(const CaptureSettings& settings = {})
        : connection(settings.answerTimeout), microphone(connection, settings) {}

    // Opens the microphone; `format` is what it found.
    std::optional<std::string> open() {
        return answerOf([this](AudioCompletion done) {
            // `done` is copied into the callback, which may run after the outer lambda has
            // returned. The format is stored before `done` is called: that call releases the
            // waiting test thread, which may then read `format`.
            microphone.open([this, done](std::optional<std::string> error, std::optional<AudioFormat> found) {
                format = found;
                done(std::move(error));
            });
        });
    }
    std::optional<std::string> start(std::shared_ptr<AudioSink> sink) {
        // Capturing by reference is enough here, since answerOf calls the step before it returns.
        return answerOf([&](AudioCompletion done) { microphone.start(std::move(sink), std::move(done)); });
    }
    std::optional<std::string> openAndStart(std::shared_ptr<AudioSink> sink) {
        // An open that fails is returned as it is, and no start is tried. An open that finds no
        // source is no error, so the start is still tried then.
        if (auto error = open()) return error;
        return start(std::move(sink));
    }

    // Declared before the microphone, which is built on a reference to it; members are destroyed
    // in reverse, so the connection also outlives the microphone.
    PulseConnection connection;
    PulseMicrophone microphone;
    std::optional<AudioFormat> format;
};

// Asks for at least `count`, not exactly: more fragments can arrive between two looks at the
// recording.
bool hasFragments(const CapturedAudio& r, std::size_t count) {
    return r.fragmentFrames.size() >= count;
}

// A capture set-up: a virtual microphone in one format, a microphone, a sink.
struct MicrophoneFormat : NamedCase {
    // `kind` selects the virtual source; the other fields state the format that source must have.
    // They serve both as the expected values and as the format of the played file, so they have to
    // agree with the kind.
    Kind kind;
    const char* playFormat;
    int rate;
    int channels;
};

class CaptureTest : public ::testing::TestWithParam<MicrophoneFormat> {
protected:
    // The order matters: the server must run and this process must be directed to it before the
    // microphone opens. A failed ASSERT here makes GoogleTest skip the test body.
    void SetUp() override {
        microphone_ = std::make_unique<VirtualMicrophone>(GetParam().kind);
        ASSERT_TRUE(microphone_->started());
        microphone_->serveThisProcess();
        ASSERT_EQ(capture_.open(), std::nullopt);
    }

    // A reproducible noise signal in the sink's own sample format, written
    // as a raw file to play, and the floats it must come out as.
    std::vector<float> writeSignal(const std::string& path) const {
        const MicrophoneFormat& f = GetParam();
        // A quarter of a second of interleaved samples: 16000 / 4 * 1 = 4000 for the mono case,
        // 48000 / 4 * 2 = 24000 for the stereo one.
        const std::size_t count = static_cast<std::size_t>(f.rate / 4) * f.channels;
        std::vector<float> expected(count);
        std::ofstream file(path, std::ios::binary);
        std::uint32_t state = 12345;
        for (float& value : expected) {
            // The fixed seed and the wrapping 32-bit arithmetic give the same noise on every run.
            state = state * 1664525u + 1013904223u;
            // The upper 16 bits modulo 40000, shifted to the range -20000 to 19999. The
            // subtraction is unsigned and may wrap; the cast brings the sign back: 5 - 20000 wraps
            // to 4294947301, which becomes -19995.
            const auto sample = static_cast<std::int16_t>((state >> 16) % 40000 - 20000);
            // Exact, since a float holds any 16-bit integer and the divisor is a power of two:
            // 16384 becomes 0.5. Both file formats therefore stand for the same floats, which can
            // be compared without a tolerance.
            value = sample / 32768.0f;
            if (std::string(f.playFormat) == "s16le") {
                file.write(reinterpret_cast<const char*>(&sample), sizeof sample);
            } else {
                file.write(reinterpret_cast<const char*>(&value), sizeof value);
            }
        }
        // The file is closed, and so flushed, as the function returns, before the caller has it
        // played.
        return expected;
    }

    // Declared first and so destroyed last: the capture goes away while its server object still
    // exists.
    std::unique_ptr<VirtualMicrophone> microphone_;
    Capture capture_;
    PulseMicrophone& microphone = capture_.microphone;
    std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
};

// Opening alone must yield the format; nothing is started here.
TEST_P(CaptureTest, ReportsTheDefaultSourceFormat) {
    ASSERT_TRUE(capture_.format.has_value());
    EXPECT_EQ(capture_.format->sampleRate, GetParam().rate);
    EXPECT_EQ(capture_.format->channelCount, static_cast<std::uint32_t>(GetParam().channels));
}

TEST_P(CaptureTest, DeliversWholeFragmentsInTheSourceFormatOnOneAudioThread) {
    ASSERT_EQ(capture_.start(sink_), std::nullopt);
    EXPECT_TRUE(microphone.isRunning());
    ASSERT_TRUE(sink_->waitUntil([](const CapturedAudio& r) { return hasFragments(r, 20); }));
    // Stopped before the recording is copied, so the checks below look at a finished capture.
    microphone.stop();

    const CapturedAudio r = sink_->recording();
    std::size_t frames = 0;
    for (std::uint32_t length : r.fragmentFrames) {
        EXPECT_GT(length, 0u);
        frames += length;
    }
    for (const AudioFormat& format : r.formats) {
        EXPECT_EQ(format.sampleRate, GetParam().rate);
        EXPECT_EQ(format.channelCount, static_cast<std::uint32_t>(GetParam().channels));
    }
    // Samples are interleaved, one float for each channel of a frame: 100 stereo frames make 200
    // samples.
    EXPECT_EQ(r.samples.size(), frames * GetParam().channels);
    // The thread ids are kept in a set, so a size of one means that no second thread delivered
    // audio. The next check rules out that it was the test's own thread.
    ASSERT_EQ(r.threads.size(), 1u);
    EXPECT_NE(*r.threads.begin(), std::this_thread::get_id());
}

TEST_P(CaptureTest, PlayedSignalComesOutBitExact) {
    const std::string file = microphone_->directory() + "/signal.raw";
    const std::vector<float> expected = writeSignal(file);
    ASSERT_EQ(capture_.start(sink_), std::nullopt);
    // Played only once the stream delivers: what the server plays before the
    // recording stream runs is never captured.
    ASSERT_TRUE(sink_->waitUntil([](const CapturedAudio& r) { return hasFragments(r, 2); }));
    ASSERT_TRUE(microphone_->playRaw(file, GetParam().playFormat, GetParam().rate, GetParam().channels));

    const auto containsSignal = [&](const CapturedAudio& r) {
        // Looks for the whole signal as one unbroken run, wherever it begins, so whatever was
        // captured before it does not matter. A single lost, changed or resampled value prevents
        // the match.
        return std::search(r.samples.begin(), r.samples.end(), expected.begin(), expected.end()) != r.samples.end();
    };
    EXPECT_TRUE(sink_->waitUntil(containsSignal));
}

TEST_P(CaptureTest, StopEndsDeliveryAndStartResumesIt) {
    ASSERT_EQ(capture_.start(sink_), std::nullopt);
    ASSERT_TRUE(sink_->waitUntil([](const CapturedAudio& r) { return hasFragments(r, 2); }));
    microphone.stop();
    EXPECT_FALSE(microphone.isRunning());
    // The test's own pointer must be the only one left once stop has returned.
    EXPECT_EQ(sink_.use_count(), 1) << "the stopped microphone still holds the sink";
    const std::size_t afterStop = sink_->recording().fragmentFrames.size();
    // Leaves time for a late fragment to show up; the count must still be the one taken right
    // after the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(sink_->recording().fragmentFrames.size(), afterStop);

    ASSERT_EQ(capture_.start(sink_), std::nullopt);
    // The same sink goes on counting, so the wait must ask for more than it already held: with 7
    // fragments at the stop it waits for 9.
    EXPECT_TRUE(sink_->waitUntil([&](const CapturedAudio& r) { return hasFragments(r, afterStop + 2); }));
}

INSTANTIATE_TEST_SUITE_P(Formats, CaptureTest,
                         ::testing::Values(MicrophoneFormat{"Mono16k", Kind::speech16kMono, "s16le", 16000, 1},
                                         MicrophoneFormat{"StereoFloat48k", Kind::float48kStereo,
                                                          "float32le", 48000, 2}),
                         caseName);

// Ways the source can go away in the middle of a capture.
struct SourceLoss : NamedCase {
    // A member function pointer, so that each case can name the call that takes the source away.
    void (VirtualMicrophone::*cause)() const;
    // The exact text the sink must receive, which is libpulse's own wording for the error.
    const char* description;
};

class SourceLossTest : public ::testing::TestWithParam<SourceLoss> {};

TEST_P(SourceLossTest, EndsCaptureWithOneFailure) {
    VirtualMicrophone microphone;
    ASSERT_TRUE(microphone.started());
    microphone.serveThisProcess();
    Capture capture;
    auto sink = std::make_shared<RecordingSink>();
    ASSERT_EQ(capture.openAndStart(sink), std::nullopt);
    // The source is taken away only after audio has arrived, so the loss hits a running capture.
    ASSERT_TRUE(sink->waitUntil([](const CapturedAudio& r) { return hasFragments(r, 1); }));

    (microphone.*GetParam().cause)();
    ASSERT_TRUE(sink->waitUntil([](const CapturedAudio& r) { return !r.failures.empty(); }));
    // Gives a second failure time to arrive; the comparison with a one-element list would then
    // fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(sink->recording().failures, std::vector<std::string>{GetParam().description});
    EXPECT_FALSE(capture.microphone.isRunning());
    // Stop is called once more on a capture that has already ended by itself.
    capture.microphone.stop();
}

INSTANTIATE_TEST_SUITE_P(Causes, SourceLossTest,
                         ::testing::Values(SourceLoss{"ServerKilled", &VirtualMicrophone::killServer,
                                                    "Connection terminated"},
                                         SourceLoss{"SourceRemoved", &VirtualMicrophone::removeSource,
                                                    "Entity killed"}),
                         caseName);

// Without a usable microphone: opening works and finds no source, and a
// start reports the audio system's own text.
struct NoInput : NamedCase {
    bool serverRuns;
};

class NoInputTest : public ::testing::TestWithParam<NoInput> {};

TEST_P(NoInputTest, HasNoFormatAndCannotStart) {
    // Stays empty in the case without a server. Declared ahead of the capture, so a server that
    // was started outlives it.
    std::optional<VirtualMicrophone> server;
    if (GetParam().serverRuns) {
        server.emplace(Kind::serverWithoutSource);
        ASSERT_TRUE(server->started());
        server->serveThisProcess();
    } else {
        setenv("PULSE_SERVER", ("unix:" + testing::privateFolder() + "/no-server").c_str(), 1);
    }
    Capture capture;
    // No error and no format together mean that there is no source; only the start turns this into
    // an error.
    EXPECT_EQ(capture.open(), std::nullopt);
    EXPECT_EQ(capture.format, std::nullopt);
    EXPECT_EQ(capture.start(std::make_shared<RecordingSink>()), "No such entity");
    EXPECT_FALSE(capture.microphone.isRunning());
}

INSTANTIATE_TEST_SUITE_P(Servers, NoInputTest,
                         ::testing::Values(NoInput{"WithoutServer", false}, NoInput{"ServerWithoutSource", true}),
                         caseName);

// libpulse reports a broken client configuration as an error, which it
// prints on stderr unless told otherwise; the test environment checks
// that stderr stays empty.
TEST(PulseMicrophoneTest, LibraryComplaintsStayOffStderr) {
    const std::string config = testing::privateFolder() + "/client.conf";
    // The temporary stream closes at the end of the statement, so the line is on disk before the
    // library reads the file.
    std::ofstream(config) << "not a setting\n";
    setenv("PULSE_CLIENTCONFIG", config.c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + testing::privateFolder() + "/no-server").c_str(), 1);
    Capture capture;
    EXPECT_EQ(capture.open(), std::nullopt);
    EXPECT_EQ(capture.format, std::nullopt);
    // The variable holds for the whole process, and later tests must not read the broken
    // configuration.
    unsetenv("PULSE_CLIENTCONFIG");
}

// Which source is captured: the default one, or the one the settings name. A
// default source that only monitors a sink is no microphone.
struct SourceChoice : NamedCase {
    Kind kind;
    std::string source;  // the settings' source; empty: the default
    // With 0 the test expects no format at all and does not look at `channels`.
    double rate;         // 0: no source
    std::uint32_t channels;
};

class SourceChoiceTest : public ::testing::TestWithParam<SourceChoice> {};

TEST_P(SourceChoiceTest, PreparesTheFormatOfTheChosenSource) {
    VirtualMicrophone microphone(GetParam().kind, VirtualMicrophone::Stack::pulseAudio, true);
    ASSERT_TRUE(microphone.started());
    microphone.serveThisProcess();
    Capture capture(CaptureSettings{.source = GetParam().source});
    EXPECT_EQ(capture.open(), std::nullopt);
    if (GetParam().rate == 0) {
        EXPECT_EQ(capture.format, std::nullopt);
    } else {
        ASSERT_TRUE(capture.format.has_value());
        EXPECT_EQ(capture.format->sampleRate, GetParam().rate);
        EXPECT_EQ(capture.format->channelCount, GetParam().channels);
    }
}

// The named source has another format than the default, 48000 Hz stereo against 16000 Hz mono, so
// falling back to the default would be noticed. A missing name must not fall back either. A
// monitor is passed over as the default but accepted when named.
INSTANTIATE_TEST_SUITE_P(
    Sources, SourceChoiceTest,
    ::testing::Values(SourceChoice{"Default", Kind::speech16kMono, "", 16000, 1},
                      SourceChoice{"Named", Kind::speech16kMono, "virtual_mic_2", 48000, 2},
                      SourceChoice{"NamedButMissing", Kind::speech16kMono, "no_such_source", 0, 0},
                      SourceChoice{"DefaultOnlyMonitorsASink", Kind::monitorOnly, "", 0, 0},
                      SourceChoice{"MonitorNamed", Kind::monitorOnly, "speakers.monitor", 44100, 2}),
    caseName);

// A server that takes connections but answers nothing (stopped, or hung).
// Every step answers within the answer timeout all the same.
enum class HangsBefore { open, start };

class HangingServerTest : public ::testing::TestWithParam<HangsBefore> {};

TEST_P(HangingServerTest, StepAnswersThatTheServerDidNotAnswer) {
    VirtualMicrophone microphone;
    ASSERT_TRUE(microphone.started());
    microphone.serveThisProcess();
    Capture capture(CaptureSettings{.answerTimeout = 300ms});
    // A start needs an open that succeeded, so here the server is frozen between the two steps; in
    // the other case it is frozen before the open.
    if (GetParam() == HangsBefore::start) {
        ASSERT_EQ(capture.open(), std::nullopt);
        microphone.freezeServer();
        EXPECT_EQ(capture.start(std::make_shared<RecordingSink>()), noAnswer);
    } else {
        microphone.freezeServer();
        EXPECT_EQ(capture.open(), noAnswer);
    }
    EXPECT_FALSE(capture.microphone.isRunning());
    microphone.thawServer();
}

INSTANTIATE_TEST_SUITE_P(Steps, HangingServerTest, ::testing::Values(HangsBefore::open, HangsBefore::start),
                         [](const auto& info) { return info.param == HangsBefore::open ? "Open" : "Start"; });

// A server whose queue of connections is full is waited for until the
// answer timeout; a socket nobody listens on is no server, at once.
enum class ServerSocket { busyForASecond, busyPastTheDeadline, stale };

struct BusyCase : NamedCase {
    ServerSocket socket;
    std::chrono::milliseconds answerTimeout;
    // What the open must answer; nullopt also when nobody listens, since a missing server is no
    // error but only leaves `findsSource` false.
    std::optional<std::string> error;
    bool findsSource;
};

class BusyServerTest : public ::testing::TestWithParam<BusyCase> {};

TEST_P(BusyServerTest, OpensOnceTheServerTakesTheConnection) {
    const BusyCase& c = GetParam();
    VirtualMicrophone microphone;
    ASSERT_TRUE(microphone.started());
    microphone.serveThisProcess();
    const std::string path = testing::privateFolder() + "/busy-native";
    std::optional<BusySocket> busy;
    if (c.socket == ServerSocket::stale) {
        ASSERT_TRUE(leaveStaleSocket(path));
    } else {
        busy.emplace(path);
        ASSERT_TRUE(busy->full());
    }
    // Must come after serveThisProcess, so that the microphone meets the prepared socket and not
    // the virtual server's own.
    setenv("PULSE_SERVER", ("unix:" + path).c_str(), 1);
    // Declared after the objects its thread uses, so that an early end of the test joins it before
    // they are destroyed. It stays empty, and not joinable, in the other cases.
    std::jthread handOver;
    if (c.socket == ServerSocket::busyForASecond) {
        handOver = std::jthread([&] {
            // One second is well inside this case's timeout of three, so the open has to keep
            // waiting and then succeed.
            std::this_thread::sleep_for(1s);
            EXPECT_TRUE(busy->handOverTo(microphone.socketPath()));
        });
    }

    Capture capture(CaptureSettings{.answerTimeout = c.answerTimeout});
    EXPECT_EQ(capture.open(), c.error);
    EXPECT_EQ(capture.format.has_value(), c.findsSource);
    if (c.findsSource) {
        EXPECT_EQ(capture.start(std::make_shared<RecordingSink>()), std::nullopt);
    }
    if (handOver.joinable()) handOver.join();
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Sockets, BusyServerTest,
    ::testing::Values(BusyCase{"BusyForASecond", ServerSocket::busyForASecond, 3s, std::nullopt, true},
                      BusyCase{"BusyPastTheDeadline", ServerSocket::busyPastTheDeadline, 300ms, noAnswer, false},
                      BusyCase{"NobodyListens", ServerSocket::stale, 3s, std::nullopt, false}),
    caseName);

// The connection outlives the microphones on it and may answer after one is gone.
TEST(PulseMicrophoneTest, MicrophoneGoneBeforeTheServerAnswersIsLeftAlone) {
    VirtualMicrophone microphone;
    ASSERT_TRUE(microphone.started());
    microphone.serveThisProcess();
    // Frozen before the open, so no answer can arrive while the microphone still exists.
    microphone.freezeServer();
    PulseConnection connection(200ms);
    auto gone = std::make_unique<PulseMicrophone>(connection, CaptureSettings{});
    gone->open([](std::optional<std::string>, std::optional<AudioFormat>) { ADD_FAILURE() << "answer for a microphone that is gone"; });
    gone.reset();
    std::optional<int> later;
    std::promise<void> settled;
    {
        PulseLoopLock lock(connection.loop());
        // A second request on the same connection gives the test something to wait for after the
        // microphone is gone. `later` is written before the promise is set, so it can be read once
        // the wait is over.
        connection.connect([&](int error) {
            later = error;
            settled.set_value();
        });
    }
    settled.get_future().wait();
    EXPECT_EQ(later, PA_ERR_TIMEOUT);
    microphone.thawServer();
}

}  // namespace
}  // namespace velmora::testing
