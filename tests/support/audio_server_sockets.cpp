#include "tests/support/audio_server_sockets.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace velmora::testing {
namespace {

sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

// The errno of a connection that does not wait, 0 when it got in; its
// socket in `kept` when it did (a connection waiting in the queue).
int connectWithoutWaiting(const std::string& path, std::vector<int>* kept = nullptr) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    const sockaddr_un address = addressOf(path);
    const int error = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ? 0 : errno;
    if (error == 0 && kept) {
        kept->push_back(fd);
    } else {
        ::close(fd);
    }
    return error;
}

// A socket bound at `path` (replacing what was there), or -1.
int boundSocket(const std::string& path) {
    ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

}  // namespace

BusySocket::BusySocket(std::string path) : path_(std::move(path)) {
    listener_ = boundSocket(path_);
    if (listener_ < 0 || ::listen(listener_, 0) != 0) return;
    // A backlog of 0 still holds one connection; a few more tries are spare.
    for (int i = 0; i < 8 && connectWithoutWaiting(path_, &waiting_) == 0; ++i) {
    }
}

BusySocket::~BusySocket() {
    for (const int fd : waiting_) ::close(fd);
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink(path_.c_str());
    }
}

bool BusySocket::full() const { return connectWithoutWaiting(path_) == EAGAIN; }

bool BusySocket::handOverTo(const std::string& serverSocket) {
    const std::string link = path_ + ".next";
    ::unlink(link.c_str());
    return ::symlink(serverSocket.c_str(), link.c_str()) == 0 && std::rename(link.c_str(), path_.c_str()) == 0;
}

bool leaveStaleSocket(const std::string& path) {
    const int fd = boundSocket(path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace velmora::testing
