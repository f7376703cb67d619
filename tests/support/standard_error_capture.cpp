#include "tests/support/standard_error_capture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace velmora::testing {

std::string standardErrorDuring(const std::function<void()>& work) {
    char path[] = "/tmp/velmora-stderr-XXXXXX";
    const int capture = ::mkstemp(path);
    if (capture < 0) return "could not capture standard error";
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture, STDERR_FILENO);
    ::close(capture);
    work();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::stringstream written;
    written << std::ifstream(path).rdbuf();
    ::unlink(path);
    return written.str();
}

}  // namespace velmora::testing
