#pragma once

#include <string>
#include <vector>

namespace velmora::testing {

// A unix socket at `path` whose server is too busy to take a connection: it
// listens with no room in its queue, one waiting connection fills that, and
// it accepts none. The socket goes with the object.
class BusySocket {
public:
    explicit BusySocket(std::string path);
    ~BusySocket();
    BusySocket(const BusySocket&) = delete;
    BusySocket& operator=(const BusySocket&) = delete;

    // Whether a connection now would be turned away as "try again" (EAGAIN).
    bool full() const;
    // Puts the real server's socket in its place, in one step: a client sees
    // one or the other, never no socket.
    bool handOverTo(const std::string& serverSocket);

private:
    std::string path_;
    int listener_ = -1;
    std::vector<int> waiting_;
};

// Leaves a socket file at `path` that nobody listens on, as a server that
// ended without removing it does; connecting gives ECONNREFUSED.
bool leaveStaleSocket(const std::string& path);

}  // namespace velmora::testing
