// Faults of the machine and of the host, through the real binary and a
// virtual microphone. Whatever happens, a run ends with exactly one terminal
// record as its last line, the matching exit status, nothing on standard
// error, and soon after the stop (or the start-up deadline).
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <thread>
#include <tuple>

#include "tests/speech/support/linked_model.h"
#include "tests/speech/support/recordings.h"
#include "tests/speech/support/word_error_rate.h"
#include "tests/support/audio_server_sockets.h"
#include "tests/support/named_case.h"
#include "tests/support/record_schema.h"
#include "tests/support/sanitizer_build.h"
#include "tests/support/signal_masks.h"
#include "tests/support/tool_process.h"
#include "tests/support/virtual_microphone.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string ready = R"({"type":"ready"})";
const std::string emptyFinal = R"({"type":"final","text":""})";
const std::string serverSilent =
    R"({"type":"error","code":"audio_failed","message":"The microphone could not be opened: )"
    R"(the audio server did not answer in time"})";
const std::string noMicrophone =
    R"({"type":"error","code":"audio_failed","message":"No microphone input is available."})";
const std::string recognizerUnavailable =
    R"({"type":"error","code":"on_device_unavailable","message":"Speech recognition is not available right now."})";
const std::string recognitionFailed =
    R"({"type":"error","code":"recognition_failed","message":"Speech recognition stopped unexpectedly."})";
// Bounds that only catch a hang on a loaded machine; the tool itself takes
// milliseconds.
constexpr auto afterStop = 3s * sanitizerSlowdown;
constexpr auto startUpDeadline = 3s;

std::string typeOf(const std::string& line) { return nlohmann::json::parse(line).value("type", ""); }
bool isTerminal(const std::string& line) { return typeOf(line) == "final" || typeOf(line) == "error"; }

// A run as the case drives it; `stoppedAt` is when the case asked it to end.
struct DrivenRun {
    VirtualMicrophone& microphone;
    ToolProcess& tool;
    std::vector<std::string> lines;
    Clock::time_point stoppedAt = Clock::now();

    void awaitReady() {
        const auto line = tool.readLine(20s);
        ASSERT_EQ(line, ready);
        lines.push_back(*line);
    }
    void stopWith(const std::function<void(ToolProcess&)>& stop) {
        stoppedAt = Clock::now();
        stop(tool);
    }
};

void stopLine(ToolProcess& tool) { tool.write("stop\n"); }
void endOfInput(ToolProcess& tool) { tool.closeInput(); }
void terminate(ToolProcess& tool) { tool.signal(SIGTERM); }
void interrupt(ToolProcess& tool) { tool.signal(SIGINT); }
void hangUp(ToolProcess& tool) { tool.signal(SIGHUP); }

// Damages the model folder of the locale "xx_XX" before the run.
using ModelDamage = std::function<void(const LinkedModel&)>;

struct FaultCase : NamedCase {
    std::function<void(DrivenRun&)> drive;
    std::string lastLine;  // the terminal record expected, exactly
    int exitStatus;
    Clock::duration bound = afterStop;  // from the stop to the end of output
    bool frozenServer = false;
    std::vector<std::string> arguments = {};
    std::string inputFile = "";
    ModelDamage damage = nullptr;
    LinkedEngine engine = LinkedEngine::pocketsphinx;  // of the damaged model
    // Entries ("NAME=value") added to the run's environment, made from a
    // folder the case may fill, which lives as long as the run.
    std::function<std::vector<std::string>(const std::filesystem::path&)> environment = nullptr;
};

class FaultTable : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultTable, EndsWithOneTerminalRecordInBoundedTime) {
    const FaultCase& c = GetParam();
    VirtualMicrophone microphone;
    ASSERT_TRUE(microphone.started());
    if (c.frozenServer) microphone.freezeServer();
    std::optional<LinkedModel> model;
    if (c.damage) c.damage(model.emplace(c.engine));
    auto environment = microphone.environment();
    if (c.environment) {
        const auto extra = c.environment(std::filesystem::path(microphone.directory()) / "case");
        environment.insert(environment.end(), extra.begin(), extra.end());
    }
    ToolProcess tool(c.arguments, environment, "", c.inputFile);
    DrivenRun run{microphone, tool};
    c.drive(run);

    const auto rest = tool.readRemainingLines(30s);
    const auto ended = Clock::now();
    run.lines.insert(run.lines.end(), rest.begin(), rest.end());
    EXPECT_EQ(tool.wait(10s), c.exitStatus);
    if (c.frozenServer) microphone.thawServer();

    ASSERT_FALSE(run.lines.empty());
    for (const auto& line : run.lines) EXPECT_TRUE(matchesRecordSchema(line));
    EXPECT_EQ(run.lines.back(), c.lastLine);
    for (std::size_t i = 0; i + 1 < run.lines.size(); ++i) EXPECT_FALSE(isTerminal(run.lines[i])) << run.lines[i];
    EXPECT_LE(ended - run.stoppedAt, c.bound);
    EXPECT_EQ(tool.standardError(), "");
    // Flooding input must not make memory grow (a run takes about 110 MB).
    if (!sanitizerBuild) {
        EXPECT_LT(tool.resourceUsage().ru_maxrss, 200 * 1024);
    }
}

const std::vector<std::pair<const char*, void (*)(ToolProcess&)>> stopTriggers = {
    {"stop_line", stopLine}, {"end_of_input", endOfInput}, {"sigterm", terminate}, {"sigint", interrupt}, {"sighup", hangUp}};

std::vector<FaultCase> faultCases() {
    std::vector<FaultCase> cases;
    // A server that takes the connection but never answers: any stop still
    // ends the run at once; without one, the start-up deadline does.
    for (const auto& [name, trigger] : stopTriggers) {
        cases.push_back({name, [trigger](DrivenRun& run) {
                             std::this_thread::sleep_for(500ms);
                             run.stopWith(trigger);
                         },
                         emptyFinal, 0, afterStop, true});
    }
    cases.push_back({"server_never_answers", [](DrivenRun&) {}, serverSilent, 1, startUpDeadline + afterStop, true});
    // Standard input that is always readable and never ends.
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
        cases.push_back({device + 5,
                         [](DrivenRun& run) {
                             run.awaitReady();
                             run.stopWith(terminate);
                         },
                         emptyFinal, 0, afterStop, false, {}, device});
    }
    cases.push_back({"flood_without_line_breaks_then_stop_line",
                     [](DrivenRun& run) {
                         run.awaitReady();
                         const std::string megabyte(1 << 20, '\0');
                         for (int i = 0; i < 64; ++i) run.tool.write(megabyte);
                         run.stopWith([](ToolProcess& tool) { tool.write("\nstop\n"); });
                     },
                     emptyFinal, 0});
    cases.push_back({"ten_thousand_junk_lines_then_stop_line",
                     [](DrivenRun& run) {
                         run.awaitReady();
                         std::string junk;
                         for (int i = 0; i < 10000; ++i) junk += "STOP please " + std::to_string(i) + "\n";
                         run.tool.write(junk);
                         run.stopWith(stopLine);
                     },
                     emptyFinal, 0});
    // A broken model is reported once the run listens, and never crashes it.
    const auto cutInHalf = [](std::string& bytes) { bytes.resize(bytes.size() / 2); };
    const std::vector<std::pair<const char*, ModelDamage>> damages = {
        {"model_definition_cut_in_half", [=](const LinkedModel& m) { m.damage("acoustic/mdef", cutInHalf); }},
        {"transition_matrices_cut_in_half",
         [=](const LinkedModel& m) { m.damage("acoustic/transition_matrices", cutInHalf); }}};
    for (const auto& [name, damage] : damages) {
        cases.push_back({name, [](DrivenRun& run) { run.awaitReady(); }, recognitionFailed, 1, afterStop, false,
                         {"--locale", "xx_XX"}, "", damage});
    }
    // The same for the neural engine's files: the runtime refuses some, others
    // load and only fail to decode.
    const auto contentsOf = [](const char* file) {
        return [file](std::string& bytes) {
            std::ifstream in(englishNeuralModel / file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
    };
    const std::vector<std::pair<const char*, ModelDamage>> neuralDamages = {
        {"neural_encoder_cut_in_half", [=](const LinkedModel& m) { m.damage("encoder_model.ort", cutInHalf); }},
        {"neural_encoder_and_decoder_swapped", [=](const LinkedModel& m) {
             m.damage("encoder_model.ort", contentsOf("decoder_model_merged.ort"));
             m.damage("decoder_model_merged.ort", contentsOf("encoder_model.ort"));
         }},
        {"neural_voice_activity_model_cut_in_half",
         [=](const LinkedModel& m) { m.damage("voice_activity.onnx", cutInHalf); }}};
    for (const auto& [name, damage] : neuralDamages) {
        cases.push_back({name, [](DrivenRun& run) { run.awaitReady(); }, recognitionFailed, 1, afterStop, false,
                         {"--locale", "xx_XX"}, "", damage, LinkedEngine::neural});
    }
    // The multilingual engine's files, for a German locale: a graph cut short,
    // the vocabulary cut short, the generation config emptied.
    const std::vector<std::pair<const char*, ModelDamage>> multilingualDamages = {
        {"multilingual_decoder_cut_in_half", [=](const LinkedModel& m) { m.damage("decoder.onnx", cutInHalf); }},
        {"multilingual_vocabulary_cut_in_half", [=](const LinkedModel& m) { m.damage("vocab.json", cutInHalf); }},
        {"multilingual_generation_config_emptied",
         [=](const LinkedModel& m) { m.damage("generation_config.json", [](std::string& bytes) { bytes = "{}"; }); }}};
    for (const auto& [name, damage] : multilingualDamages) {
        cases.push_back({name, [](DrivenRun& run) { run.awaitReady(); }, recognitionFailed, 1, afterStop, false,
                         {"--locale", "de_DE"}, "", damage, LinkedEngine::multilingual});
    }
    // A model file that is huge, empty or a FIFO is refused before it is
    // read, and before the microphone opens.
    const auto empty = [](std::string& bytes) { bytes.clear(); };
    const std::vector<std::tuple<const char*, ModelDamage, LinkedEngine>> refusedFiles = {
        {"sparse_feature_parameters_of_two_gibibytes",
         [](const LinkedModel& m) { m.replaceBySparseFile("acoustic/feat.params", 2ull << 30); },
         LinkedEngine::pocketsphinx},
        {"feature_parameters_that_are_a_fifo", [](const LinkedModel& m) { m.replaceByFifo("acoustic/feat.params"); },
         LinkedEngine::pocketsphinx},
        {"every_model_file_empty",
         [=](const LinkedModel& m) {
             for (const auto& part : std::filesystem::directory_iterator(m.folder() / "acoustic")) {
                 m.damage("acoustic/" + part.path().filename().string(), empty);
             }
             for (const char* part : {"language.lm.bin", "dictionary.dict"}) m.damage(part, empty);
         },
         LinkedEngine::pocketsphinx},
        {"neural_tokenizer_empty", [=](const LinkedModel& m) { m.damage("tokenizer.bin", empty); },
         LinkedEngine::neural},
        {"neural_decoder_sparse_of_one_gibibyte",
         [](const LinkedModel& m) { m.replaceBySparseFile("decoder_model_merged.ort", 1ull << 30); },
         LinkedEngine::neural},
        {"neural_decoder_empty", [=](const LinkedModel& m) { m.damage("decoder_model_merged.ort", empty); },
         LinkedEngine::neural},
        // The real tokenizer with zero bytes after it, up to 16 MiB: each
        // would read as an empty token.
        {"neural_tokenizer_padded_to_16_mib",
         [](const LinkedModel& m) { m.damage("tokenizer.bin", [](std::string& bytes) { bytes.resize(16 << 20); }); },
         LinkedEngine::neural},
    };
    for (const auto& [name, damage, engine] : refusedFiles) {
        cases.push_back({name, [](DrivenRun&) {}, recognizerUnavailable, 1, afterStop, false, {"--locale", "xx_XX"},
                         "", damage, engine});
    }
    // Thousands of data directories, each with a folder of ours: only the
    // first 64 are searched and confined for, so the stop a second after the
    // start is honoured at once.
    FaultCase manyDataDirs{"stop_with_1200_data_directories",
                           [](DrivenRun& run) {
                               std::this_thread::sleep_for(1s);
                               run.stopWith(stopLine);
                           },
                           emptyFinal, 0};
    manyDataDirs.environment = [](const std::filesystem::path& folder) {
        std::string list;
        for (int i = 0; i < 1200; ++i) {
            const auto directory = folder / std::to_string(i);
            std::filesystem::create_directories(directory / "velmora-speech");
            list += directory.string() + ":";
        }
        return std::vector<std::string>{"XDG_DATA_DIRS=" + list + "/usr/share"};
    };
    cases.push_back(manyDataDirs);
    // The audio client's configuration or cookie a FIFO (or a folder), named
    // by its variable or in its default place: passed over as missing, and
    // each stop still ends the run at once.
    const auto fifoAt = [](const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::remove(path);
        ::mkfifo(path.c_str(), 0600);
    };
    const std::vector<std::pair<const char*, std::function<std::vector<std::string>(const std::filesystem::path&)>>>
        clientFiles = {
            {"client_configuration_named_is_a_fifo",
             [=](const std::filesystem::path& folder) {
                 fifoAt(folder / "client.conf");
                 return std::vector<std::string>{"PULSE_CLIENTCONFIG=" + (folder / "client.conf").string()};
             }},
            {"cookie_named_is_a_fifo",
             [=](const std::filesystem::path& folder) {
                 fifoAt(folder / "cookie");
                 return std::vector<std::string>{"PULSE_COOKIE=" + (folder / "cookie").string()};
             }},
            {"default_client_configuration_and_cookie_are_fifos_and_a_folder",
             [=](const std::filesystem::path& folder) {
                 fifoAt(folder / "config/pulse/client.conf");
                 fifoAt(folder / "config/pulse/cookie");
                 std::filesystem::create_directories(folder / "home/.pulse-cookie");
                 return std::vector<std::string>{"XDG_CONFIG_HOME=" + (folder / "config").string(),
                                                 "HOME=" + (folder / "home").string(), "PULSE_COOKIE="};
             }},
        };
    for (const auto& [name, environment] : clientFiles) {
        for (const auto& [stop, trigger] : stopTriggers) {
            if (trigger != stopLine && trigger != endOfInput) continue;
            FaultCase c{nullptr,
                        [trigger](DrivenRun& run) {
                            run.awaitReady();
                            run.stopWith(trigger);
                        },
                        emptyFinal, 0};
            // Names outlive the cases.
            static std::deque<std::string> names;
            c.name = names.emplace_back(std::string(name) + "_then_" + stop).c_str();
            c.environment = environment;
            cases.push_back(c);
        }
    }
    // The server's socket: one whose queue of connections is full for a
    // second is waited for, and the run listens; one nobody listens on is no
    // server, at once.
    auto busy = std::make_shared<std::optional<BusySocket>>();
    FaultCase busyServer{"server_busy_for_a_second",
                         [busy](DrivenRun& run) {
                             std::this_thread::sleep_for(1s);
                             ASSERT_TRUE((*busy)->handOverTo(run.microphone.socketPath()));
                             run.awaitReady();
                             busy->reset();
                             run.stopWith(stopLine);
                         },
                         emptyFinal, 0};
    busyServer.environment = [busy](const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(busy->emplace((folder / "native").string()).full());
        return std::vector<std::string>{"PULSE_SERVER=unix:" + (folder / "native").string()};
    };
    cases.push_back(busyServer);
    FaultCase staleSocket{"server_socket_nobody_listens_on", [](DrivenRun&) {}, noMicrophone, 1};
    staleSocket.environment = [](const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(leaveStaleSocket((folder / "native").string()));
        return std::vector<std::string>{"PULSE_SERVER=unix:" + (folder / "native").string()};
    };
    cases.push_back(staleSocket);
    cases.push_back({"locale_that_is_not_utf8",
                     [](DrivenRun&) {},
                     R"({"type":"error","code":"on_device_unavailable","message":)"
                     R"("On-device speech recognition is not available for )" "\xEF\xBF\xBD\xEF\xBF\xBD" R"(."})",
                     1, afterStop, false, {"--locale", "\xFF\xFE"}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTable, ::testing::ValuesIn(faultCases()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return (info.param.frozenServer ? "frozen_server_" : "") + name;
                         });

// A host that sets up the tool's descriptors, signals or limits its own way
// and then runs it: a Python program that execs the tool.
Program hostThat(const std::string& setup, const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> hostArguments{
        "-c", "import fcntl, os, resource, signal, sys\n" + setup + "\nos.execv(sys.argv[1], sys.argv[1:])",
        toolPath()};
    hostArguments.insert(hostArguments.end(), arguments.begin(), arguments.end());
    return Program("/usr/bin/python3", hostArguments);
}

struct HostCase : NamedCase {
    std::string setup;  // Python run before the exec
    // Drives the run and returns when the tool was asked to end (or when
    // the fault was set off).
    std::function<Clock::time_point(ToolProcess&, VirtualMicrophone&)> drive;
    int exitStatus;
    // False: the sanitizers cannot work under the case's limits (they reserve
    // more address space; UBSan's checks need a free descriptor of their own).
    bool sanitizersRun = true;
};

class HostFaults : public ::testing::TestWithParam<HostCase> {};

// Whatever the host does to the output, input or signals, the run ends soon
// with the microphone released, the right status and nothing on standard
// error.
TEST_P(HostFaults, RunEndsInBoundedTime) {
    const HostCase& c = GetParam();
    if (sanitizerBuild && !c.sanitizersRun) GTEST_SKIP() << "the sanitizers cannot work under this case's limits";
    VirtualMicrophone microphone;
    ASSERT_TRUE(microphone.started());
    ToolProcess tool(hostThat(c.setup), microphone.environment());
    const auto stoppedAt = c.drive(tool, microphone);
    const int status = tool.wait(std::chrono::duration_cast<std::chrono::milliseconds>(afterStop + 2s));
    EXPECT_LE(Clock::now() - stoppedAt, afterStop);
    EXPECT_EQ(status, c.exitStatus);
    EXPECT_EQ(tool.standardError(), "");
}

// A run under a host's limit that the host stops `settle` after its first
// line (given 20 s), read to its end within `afterStopBound`, its exit
// within `exitBound` after that. Every line is a record and only the last
// may be terminal.
struct StoppedRun {
    std::vector<std::string> lines;
    int status = -1;
};

StoppedRun stoppedAfterFirstLine(ToolProcess& tool, std::chrono::milliseconds settle,
                                 std::chrono::milliseconds afterStopBound, std::chrono::milliseconds exitBound) {
    StoppedRun run;
    if (auto first = tool.readLine(20s)) run.lines.push_back(*first);
    std::this_thread::sleep_for(settle);
    tool.write("stop\n");
    const auto rest = tool.readRemainingLines(afterStopBound);
    run.lines.insert(run.lines.end(), rest.begin(), rest.end());
    run.status = tool.wait(exitBound);
    for (const auto& line : run.lines) EXPECT_TRUE(matchesRecordSchema(line)) << line;
    for (std::size_t i = 0; i + 1 < run.lines.size(); ++i) EXPECT_FALSE(isTerminal(run.lines[i])) << run.lines[i];
    return run;
}

// A host that passes only the standard three descriptors under a small
// limit, swept across where the run's needs end (ONNX Runtime, for one,
// would complain on standard error when its start finds none): one terminal
// record, its exit status, nothing on standard error.
class DescriptorLimit : public ::testing::TestWithParam<int> {};

TEST_P(DescriptorLimit, EndsWithOneRecordAndNothingOnStandardError) {
    if (sanitizerBuild) GTEST_SKIP() << "the sanitizers need descriptors of their own";
    VirtualMicrophone microphone;
    ASSERT_TRUE(microphone.started());
    ToolProcess tool(hostThat("os.closerange(3, 1 << 16)\nresource.setrlimit(resource.RLIMIT_NOFILE, (" +
                              std::to_string(GetParam()) + ", " + std::to_string(GetParam()) + "))"),
                     microphone.environment());
    const auto run = stoppedAfterFirstLine(tool, 500ms, afterStop, 2s);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_TRUE(isTerminal(run.lines.back())) << run.lines.back();
    EXPECT_EQ(run.status, typeOf(run.lines.back()) == "final" ? 0 : 1) << run.lines.back();
    EXPECT_EQ(tool.standardError(), "");
}

INSTANTIATE_TEST_SUITE_P(Host, DescriptorLimit, ::testing::Range(12, 21),
                         [](const auto& info) { return std::to_string(info.param) + "_open_files"; });

// Returns once the speech has been heard: a partial was due by then.
Clock::time_point speakAfterReady(ToolProcess& tool, VirtualMicrophone& microphone,
                                  const std::function<void(ToolProcess&)>& beforeSpeech) {
    EXPECT_EQ(tool.readLine(20s), ready);
    beforeSpeech(tool);
    EXPECT_TRUE(microphone.play(librivoxRecording(880).file));
    return Clock::now();
}

// Speech heard after "ready", then the stop line: the run ends with its one
// terminal record, a final holding words.
Clock::time_point dictatesSpeech(ToolProcess& tool, VirtualMicrophone& microphone) {
    speakAfterReady(tool, microphone, [](ToolProcess&) {});
    auto lines = tool.linesUntilHeardUnderSanitizer();
    const auto stoppedAt = Clock::now();
    tool.write("stop\n");
    const auto rest = tool.readRemainingLines(30s);
    lines.insert(lines.end(), rest.begin(), rest.end());
    EXPECT_FALSE(lines.empty());
    for (const auto& line : lines) EXPECT_TRUE(matchesRecordSchema(line));
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_FALSE(isTerminal(lines[i])) << lines[i];
    if (!lines.empty()) {
        EXPECT_EQ(typeOf(lines.back()), "final") << lines.back();
        EXPECT_NE(nlohmann::json::parse(lines.back()).value("text", ""), "");
    }
    return stoppedAt;
}

std::vector<HostCase> hostCases() {
    std::vector<HostCase> cases;
    // The host never reads: "ready" cannot even be written. Stop and SIGTERM
    // still end the run; the record is given up after a bounded wait.
    cases.push_back({"output_pipe_nobody_reads_then_stop_and_sigterm", "",
                     [](ToolProcess& tool, VirtualMicrophone&) {
                         tool.stallOutput();
                         std::this_thread::sleep_for(2s);
                         const auto stoppedAt = Clock::now();
                         tool.write("stop\n");
                         tool.signal(SIGTERM);
                         return stoppedAt;
                     },
                     0});
    // The host goes away while the tool listens: the first partial fails to
    // be written and ends the run, whatever SIGPIPE's disposition.
    for (const auto& [name, disposition] : {std::pair{"sigpipe_ignored_reader_gone", "SIG_IGN"},
                                            std::pair{"sigpipe_default_reader_gone", "SIG_DFL"}}) {
        cases.push_back({name, std::string("signal.signal(signal.SIGPIPE, signal.") + disposition + ")",
                         [](ToolProcess& tool, VirtualMicrophone& microphone) {
                             return speakAfterReady(tool, microphone, [](ToolProcess& t) { t.closeOutput(); });
                         },
                         1});
    }
    // Output gone when only the final is left to write: the status says so,
    // whichever trigger stops the run.
    using StopTrigger = void (*)(ToolProcess&);
    for (const auto& [name, stop] :
         {std::pair<const char*, StopTrigger>{"output_closed_before_the_final",
                                              [](ToolProcess& t) { t.write("stop\n"); }},
          std::pair<const char*, StopTrigger>{"output_closed_then_end_of_input",
                                              [](ToolProcess& t) { t.closeInput(); }}}) {
        cases.push_back({name, "",
                         [stop](ToolProcess& tool, VirtualMicrophone&) {
                             EXPECT_EQ(tool.readLine(20s), ready);
                             tool.closeOutput();
                             const auto stoppedAt = Clock::now();
                             stop(tool);
                             return stoppedAt;
                         },
                         1});
    }
    cases.push_back({"output_is_a_full_device",
                     "os.dup2(os.open('/dev/full', os.O_WRONLY), 1)",
                     [](ToolProcess&, VirtualMicrophone&) { return Clock::now(); }, 1});
    // Input that is non-blocking has no data yet: it has not ended.
    cases.push_back({"non_blocking_input",
                     "fcntl.fcntl(0, fcntl.F_SETFL, fcntl.fcntl(0, fcntl.F_GETFL) | os.O_NONBLOCK)",
                     [](ToolProcess& tool, VirtualMicrophone&) {
                         EXPECT_EQ(tool.readLine(20s), ready);
                         EXPECT_EQ(tool.readLine(1s), std::nullopt);
                         const auto stoppedAt = Clock::now();
                         tool.write("stop\n");
                         EXPECT_EQ(tool.readRemainingLines(afterStop), std::vector<std::string>{emptyFinal});
                         return stoppedAt;
                     },
                     0});
    // Exhausted limits end the run with an error record, never an abort: a
    // limit of 8 descriptors, or a host that leaked them up to its limit,
    // leaves none for the main queue; 320-384 MB of address space is short
    // of what the model needs.
    const auto endsWithAnErrorRecord = [](ToolProcess& tool, VirtualMicrophone&) {
        const auto lines = tool.readRemainingLines(30s);
        const auto ended = Clock::now();
        EXPECT_FALSE(lines.empty());
        for (const auto& line : lines) EXPECT_TRUE(matchesRecordSchema(line));
        if (!lines.empty()) {
            EXPECT_EQ(typeOf(lines.back()), "error") << lines.back();
        }
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_FALSE(isTerminal(lines[i])) << lines[i];
        return ended;
    };
    cases.push_back({"eight_open_files", "resource.setrlimit(resource.RLIMIT_NOFILE, (8, 8))",
                     endsWithAnErrorRecord, 1});
    // Room for one descriptor past the standard three (a host that passes
    // no other, or the loader itself finds none for the libraries): too few
    // for confinement's rules, which then fail closed.
    cases.push_back({"four_open_files", "os.closerange(3, 1 << 16)\nresource.setrlimit(resource.RLIMIT_NOFILE, (4, 4))",
                     endsWithAnErrorRecord, 1, false});
    cases.push_back({"descriptors_leaked_up_to_the_limit",
                     "resource.setrlimit(resource.RLIMIT_NOFILE, (1024, 1024))\n"
                     "for _ in range(1015): os.set_inheritable(os.open('/dev/null', os.O_RDONLY), True)",
                     endsWithAnErrorRecord, 1});
    for (const int megabytes : {320, 384}) {
        cases.push_back({megabytes == 320 ? "address_space_320_mb" : "address_space_384_mb",
                         "resource.setrlimit(resource.RLIMIT_AS, (" + std::to_string(megabytes) + " << 20, " +
                             std::to_string(megabytes) + " << 20))",
                         endsWithAnErrorRecord, 1, false});
    }
    // A host's small file size limit: the audio client's shared memory
    // cannot grow to its size, which must not kill the run (Python ignores
    // SIGXFSZ for itself; hosts in other languages leave it at its default).
    cases.push_back({"file_size_limit_of_one_mebibyte",
                     "signal.signal(signal.SIGXFSZ, signal.SIG_DFL)\n"
                     "resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))",
                     dictatesSpeech, 0});
    // A host's CPU time limit: past the soft one the run goes on (the
    // signal's default would end it without a record).
    cases.push_back({"cpu_time_soft_limit_of_one_second",
                     "signal.signal(signal.SIGXCPU, signal.SIG_DFL)\n"
                     "resource.setrlimit(resource.RLIMIT_CPU, (1, resource.RLIM_INFINITY))",
                     dictatesSpeech, 0});
    // Small stack limits: the threads get the stacks they need whatever the
    // limit, and the main thread's grows to it where the hard limit allows.
    for (const auto& [name, limits] : {std::pair{"stack_soft_limit_of_64_kib", "(64 << 10, resource.RLIM_INFINITY)"},
                                       std::pair{"stack_limit_of_64_kib", "(64 << 10, 64 << 10)"}}) {
        cases.push_back({name, std::string("resource.setrlimit(resource.RLIMIT_STACK, ") + limits + ")",
                         dictatesSpeech, 0});
    }
    // A soft limit too small for the libraries to load is raised before the
    // tool starts.
    cases.push_back({"stack_soft_limit_of_16_kib",
                     "resource.setrlimit(resource.RLIMIT_STACK, (16 << 10, resource.RLIM_INFINITY))", dictatesSpeech, 0,
                     false});
    // Too small for the libraries to load before the tool's own code runs:
    // the launcher reports it rather than start a tool that dies unheard
    // (under a sanitizer the launcher is itself a sanitized program, whose
    // runtime needs more stack).
    for (const auto& [name, kibibytes] :
         {std::pair{"stack_limit_of_16_kib", 16}, std::pair{"stack_limit_of_24_kib", 24}}) {
        cases.push_back({name,
                         "resource.setrlimit(resource.RLIMIT_STACK, (" + std::to_string(kibibytes) + " << 10, " +
                             std::to_string(kibibytes) + " << 10))",
                         endsWithAnErrorRecord, 1, false});
    }
    // A host that bundles its own sherpa-onnx and ONNX Runtime and puts them
    // on the library path: the tool still loads its own. Here the host's
    // copies are another library under their names, which cannot serve.
    cases.push_back({"another_sherpa_onnx_on_the_library_path",
                     "import glob, tempfile\n"
                     "folder = tempfile.mkdtemp()\n"
                     "for name in ('libsherpa-onnx-c-api.so', 'libonnxruntime.so'):\n"
                     "    os.symlink(glob.glob('/usr/lib/*/libz.so.1')[0], os.path.join(folder, name))\n"
                     "os.environ['LD_LIBRARY_PATH'] = folder",
                     dictatesSpeech, 0});
    // The audio server dies: before any speech that is the microphone's
    // failure, with the server's own text; after some, the words heard.
    cases.push_back({"audio_server_dies_before_speech", "",
                     [](ToolProcess& tool, VirtualMicrophone& microphone) {
                         EXPECT_EQ(tool.readLine(20s), ready);
                         microphone.killServer();
                         const auto killedAt = Clock::now();
                         const auto lines = tool.readRemainingLines(30s);
                         EXPECT_EQ(lines.size(), 1u);
                         if (!lines.empty()) {
                             EXPECT_TRUE(matchesRecordSchema(lines.back()));
                             EXPECT_EQ(lines.back().rfind(R"({"type":"error","code":"audio_failed",)"
                                                          R"("message":"The microphone could not be opened: )",
                                                          0),
                                       0u)
                                 << lines.back();
                         }
                         return killedAt;
                     },
                     1});
    cases.push_back({"audio_server_dies_after_speech", "",
                     [](ToolProcess& tool, VirtualMicrophone& microphone) {
                         EXPECT_EQ(tool.readLine(20s), ready);
                         const auto speech = librivoxRecording(880);
                         EXPECT_TRUE(microphone.play(speech.file));
                         microphone.killServer();
                         const auto killedAt = Clock::now();
                         const auto lines = tool.readRemainingLines(30s);
                         EXPECT_FALSE(lines.empty());
                         // All of it, also what the engine had not decoded yet
                         // when the server went (all of it under a sanitizer).
                         if (!lines.empty()) {
                             EXPECT_EQ(typeOf(lines.back()), "final") << lines.back();
                             const auto text = nlohmann::json::parse(lines.back()).value("text", "");
                             EXPECT_LE(wordErrors(speech.reference, text).errors, 2u) << lines.back();
                         }
                         return killedAt;
                     },
                     0});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Host, HostFaults, ::testing::ValuesIn(hostCases()), caseName);

// Address space from where the audio connection fails, through where the
// model's load fails, to where the model loads (about 620 MB here, with
// ONNX Runtime's threads): an exhausted limit is recognition_failed, before
// or after "ready"; a loaded model ends with its final. Either way exactly
// one terminal record, in every run.
class AddressSpaceSweep : public ::testing::TestWithParam<int> {};

TEST_P(AddressSpaceSweep, EndsWithOneTerminalRecordAndNoOtherError) {
    if (sanitizerBuild) GTEST_SKIP() << "the sanitizers cannot work under this case's limits";
    constexpr int runs = 3;
    const std::string megabytes = std::to_string(GetParam());
    VirtualMicrophone microphone;
    ASSERT_TRUE(microphone.started());
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ToolProcess tool(hostThat("resource.setrlimit(resource.RLIMIT_AS, (" + megabytes + " << 20, " + megabytes +
                                  " << 20))"),
                         microphone.environment());
        // Time for the model to load or to fail, then the stop line.
        const auto stopped = stoppedAfterFirstLine(tool, 2s, 30s, 10s);
        ASSERT_FALSE(stopped.lines.empty());
        if (stopped.lines.back() == emptyFinal) {
            EXPECT_EQ(stopped.status, 0);
        } else {
            EXPECT_EQ(stopped.lines.back(), recognitionFailed);
            EXPECT_EQ(stopped.status, 1);
        }
        EXPECT_EQ(tool.standardError(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Megabytes, AddressSpaceSweep, ::testing::Range(380, 701, 40),
                         [](const auto& info) { return std::to_string(info.param) + "_mb"; });

// A burst of samples that are infinite, not numbers or absurdly large, as
// a broken or hostile audio server can send in float, then speech: the
// speech is still heard as words.
TEST(FaultTableAudio, NonFiniteSamplesLeaveTheRecognizerHearing) {
    VirtualMicrophone microphone(VirtualMicrophone::Kind::float48kStereo);
    ASSERT_TRUE(microphone.started());
    const std::string burst = microphone.directory() + "/non_finite.f32";
    {
        std::ofstream out(burst, std::ios::binary);
        const float values[] = {INFINITY, -INFINITY, NAN, 1e30f, -3e38f};
        // One second of 48 kHz stereo
        for (int i = 0; i < 96000; ++i) out.write(reinterpret_cast<const char*>(&values[i % 5]), sizeof(float));
    }
    ToolProcess tool({}, microphone.environment());
    ASSERT_EQ(tool.readLine(20s), ready);
    ASSERT_TRUE(microphone.playRaw(burst, "float32le", 48000, 2));
    ASSERT_TRUE(microphone.play(librivoxRecording(880).file));
    auto lines = tool.linesUntilHeardUnderSanitizer();
    tool.write("stop\n");
    const auto rest = tool.readRemainingLines(30s);
    lines.insert(lines.end(), rest.begin(), rest.end());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(typeOf(lines.back()), "final") << lines.back();
    // Words, not the decoder's unknown-token marks for what a poisoned
    // detector and decoder make of the speech.
    const std::string text = nlohmann::json::parse(lines.back()).value("text", "");
    EXPECT_NE(text, "");
    EXPECT_EQ(text.find("<unk>"), std::string::npos) << text;
    EXPECT_EQ(tool.wait(10s), 0);
    EXPECT_EQ(tool.standardError(), "");
}

// A stop signal that arrives after the loader has handed over but before its
// trigger exists is held back, then reported: the run ends with "final". The
// window is short, so a start that slips through it unseen is tried again.
class SignalBeforeTheTriggers : public ::testing::TestWithParam<int> {};

TEST_P(SignalBeforeTheTriggers, IsHeldBackThenReported) {
    VirtualMicrophone microphone;
    ASSERT_TRUE(microphone.started());
    const unsigned long long stopSignals = stopSignalBits();
    for (int attempt = 0; attempt < 50; ++attempt) {
        ToolProcess tool({}, microphone.environment());
        bool held = false;
        for (const auto limit = Clock::now() + 10s; Clock::now() < limit;) {
            const auto masks = signalMasksOf(tool.pid());
            if (!masks) continue;
            // Exactly these: the C library and sanitizers block every
            // signal for moments of their own.
            held = masks->blocked == stopSignals;
            if (held || ((masks->caught & stopSignals) == stopSignals && (masks->blocked & stopSignals) == 0)) break;
        }
        tool.signal(GetParam());
        const auto lines = tool.readRemainingLines(30s);
        const int status = tool.wait(10s);
        if (!held) continue;
        EXPECT_EQ(lines, std::vector<std::string>{emptyFinal});
        EXPECT_EQ(status, 0);
        EXPECT_EQ(tool.standardError(), "");
        return;
    }
    FAIL() << "no start was caught while its stop signals were held back";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalBeforeTheTriggers, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                             return info.param == SIGTERM ? "sigterm" : info.param == SIGINT ? "sigint" : "sighup";
                         });

// The host is killed while another process still holds our standard input
// open, as happens when the host hands the pipe to a helper of its own. We
// are re-parented (here to this test, a subreaper) and must stop by ourselves.
TEST(FaultTableHost, HostGoneEndsTheRun) {
    VirtualMicrophone microphone;
    ASSERT_TRUE(microphone.started());
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int toolPid[2];
    ASSERT_EQ(::pipe(toolPid), 0);
    const pid_t host = ::fork();
    if (host == 0) {
        // Tells the test about the tool once it listens.
        auto* tool = new ToolProcess({}, microphone.environment());
        const pid_t pid = tool->readLine(20s) == ready ? tool->pid() : 0;
        [[maybe_unused]] auto written = ::write(toolPid[1], &pid, sizeof pid);
        ::pause();
    }
    // Whatever the test's outcome, the host goes: it holds our output open.
    const std::unique_ptr<const pid_t, void (*)(const pid_t*)> hostKiller(&host, [](const pid_t* host) {
        ::kill(*host, SIGKILL);
        ::waitpid(*host, nullptr, 0);
    });
    pid_t pid = 0;
    ASSERT_EQ(::read(toolPid[0], &pid, sizeof pid), static_cast<ssize_t>(sizeof pid));
    ASSERT_GT(pid, 0);
    // The test holds the tool's standard input open through descriptors of its
    // own: /proc gives a second handle on each of the tool's pipes.
    const auto fdPath = [pid](int fd) { return "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd); };
    std::ifstream output(fdPath(1));
    std::ofstream input(fdPath(0));
    ASSERT_TRUE(output && input);
    std::string line;

    ::kill(host, SIGKILL);
    const auto stoppedAt = Clock::now();
    std::vector<std::string> rest;
    while (std::getline(output, line)) rest.push_back(line);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_LE(Clock::now() - stoppedAt, 1s + afterStop);
    EXPECT_EQ(rest, std::vector<std::string>{emptyFinal});
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace velmora::testing
