#include "events/emit.h"

#include <cerrno>
#include <string>

#include <nlohmann/json.hpp>
#include <unistd.h>

namespace velmora {
namespace {

void writeAll(const std::string& line) {
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // the host has gone; there is no one left to tell
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace

void emit(const EventRecord& record) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : record) {
        std::visit([&, &key = key](const auto& v) { object[key] = v; }, value);
    }
    std::string line;
    try {
        line = object.dump();
    } catch (const nlohmann::ordered_json::exception&) {
        return;
    }
    line.push_back('\n');
    writeAll(line);
}

}  // namespace velmora
