#include "speech/engine_kit/library_messages.h"

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <streambuf>

namespace velmora {

namespace {

std::atomic<std::uint64_t> writes = 0;
std::atomic<bool> silenced = false;

ssize_t countWrite(void*, const char*, std::size_t size) {
    ++writes;
    return static_cast<ssize_t>(size);
}

class CountingBuffer final : public std::streambuf {
protected:
    int_type overflow(int_type character) override {
        ++writes;
        return traits_type::not_eof(character);
    }
    std::streamsize xsputn(const char_type*, std::streamsize count) override {
        ++writes;
        return count;
    }
};

}  // namespace

void silenceLibraryMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        cookie_io_functions_t counted{};
        counted.write = countWrite;
        // glibc lets a program point stderr at another stream; libraries look
        // the variable up on every message.
        if (FILE* nowhere = ::fopencookie(nullptr, "w", counted)) {
            std::setvbuf(nowhere, nullptr, _IONBF, 0);
            stderr = nowhere;
        }
        // Never destroyed: ONNX Runtime flushes the streams from its own
        // static destructors, after this file's would have run.
        static auto* const buffer = new CountingBuffer;
        std::cerr.rdbuf(buffer);
        std::clog.rdbuf(buffer);
        silenced = true;
    });
}

bool libraryMessagesSilenced() { return silenced; }

std::uint64_t libraryMessagesWritten() { return writes; }

}  // namespace velmora
