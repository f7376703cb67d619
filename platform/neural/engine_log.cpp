/*
 * Replaces the C and C++ error streams with sinks that drop the text and add to one shared atomic
 * counter. Comparing the counter before and after a call shows whether anything was printed in
 * between.
 */
#include "platform/neural/engine_log.h"

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <streambuf>

namespace velmora {

namespace {

std::atomic<std::uint64_t> writes = 0;

ssize_t countWrite(void*, const char*, size_t size) {
    ++writes;
    return static_cast<ssize_t>(size);
}

class CountingBuffer final : public std::streambuf {
protected:
    int_type overflow(int_type character) override {
        ++writes;
        // A bare flush passes eof here, and returning eof would report a failure to the stream.
        return traits_type::not_eof(character);
    }
    std::streamsize xsputn(const char_type*, std::streamsize count) override {
        ++writes;
        return count;
    }
};

}  // namespace

void captureEngineLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        // glibc lets a program point stderr at another stream; the engines
        // look the variable up on every message.
        if (FILE* counted = ::fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, countWrite, nullptr, nullptr})) {
            // Unbuffered, so a message is counted when printed, not at some later flush.
            std::setvbuf(counted, nullptr, _IONBF, 0);
            stderr = counted;
        }
        static CountingBuffer buffer;
        std::cerr.rdbuf(&buffer);
        std::clog.rdbuf(&buffer);
    });
}

std::uint64_t engineLogWrites() { return writes; }

}  // namespace velmora
