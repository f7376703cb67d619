/*
 * Runs pocketsphinx's command-line decoder on one recording through the shell and returns its
 * standard output as one line of text. Raw PCM first passes through sox into a temporary WAV,
 * which lives only until the decoder has exited.
 */
#include "bench/speech/engine_program.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace velmora::bench {

namespace {

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string output(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char block[4096];
    // The block has no terminating null, so the count decides how much is appended; a count of 0
    // ends the loop.
    for (std::size_t count; (count = std::fread(block, 1, sizeof block, pipe)) > 0;) text.append(block, count);
    pclose(pipe);
    return text;
}

}  // namespace

std::string engineProgramTranscript(const testing::Recording& recording) {
    // The program reads WAV (or headerless audio with -adcin), so raw files
    // get a header first.
    std::filesystem::path input = recording.file;
    // The process id keeps benches running at the same time from overwriting each other's WAV.
    const auto wav = std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(getpid()) + ".wav");
    if (recording.rawPcm16k) {
        output("sox -q -t raw -r 16000 -e signed-integer -b 16 -c 1 " + quoted(input) + " " + quoted(wav) + " 2>&1");
        input = wav;
    }

    auto text = output("pocketsphinx_continuous -infile " + quoted(input) + " 2>/dev/null");
    // Does nothing when no WAV was written, and never touches the recording itself.
    std::filesystem::remove(wav);
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    return text;
}

}  // namespace velmora::bench
