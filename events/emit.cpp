/*
 * Encodes event records as lines of JSON and hands them to one process-wide writer on standard
 * output. Each record is encoded, checked against the terminal claim, then queued with a kind that
 * tells the writer whether later lines can make it stale. The claim is one atomic flag, shared
 * with callers that write the terminal record themselves.
 */
#include "events/emit.h"

#include <atomic>
#include <string>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "events/output_writer.h"

namespace velmora {
namespace {

// Process-wide, never destroyed: its thread may still be writing at the exit.
OutputWriter& standardOutput() {
    static auto* writer = new OutputWriter(STDOUT_FILENO);
    return *writer;
}

std::atomic<bool> terminalClaimed{false};

bool isTerminal(const EventRecord& record) {
    if (record.empty() || record.front().first != "type") return false;
    const auto* type = std::get_if<std::string>(&record.front().second);
    return type && (*type == "final" || *type == "error");
}

// Whatever is not recognised here counts as kept, so a record of a new type is not dropped from a
// full backlog.
LineKind kindOf(const EventRecord& record) {
    if (record.empty() || record.front().first != "type") return LineKind::kept;
    const auto* type = std::get_if<std::string>(&record.front().second);
    if (!type) return LineKind::kept;
    if (*type == "partial") return LineKind::transcript;
    if (*type == "silence") return LineKind::pause;
    return LineKind::kept;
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
    // Claimed only once encoding has succeeded: a terminal record that cannot be encoded leaves
    // the claim free for the next one.
    if (isTerminal(record) && !claimTerminalRecord()) return;
    standardOutput().write(std::move(line), kindOf(record));
}

// The exchange returns the old value, so of several callers at once exactly one gets true.
bool claimTerminalRecord() { return !terminalClaimed.exchange(true); }

bool outputLineUnderWay() { return OutputWriter::lineUnderWay(); }

bool awaitOutputWritten(std::chrono::steady_clock::duration limit) { return standardOutput().awaitWritten(limit); }

bool outputWasLost() { return standardOutput().lost(); }

void onOutputLost(std::function<void()> handler) { standardOutput().onOutputLost(std::move(handler)); }

}  // namespace velmora
