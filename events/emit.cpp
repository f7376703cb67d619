/*
 * Turns event records into lines of JSON and hands them to one process-wide writer on standard
 * output. Each line is tagged with a kind taken from the record's type, which tells the writer
 * what it may drop when the reader falls behind. Waiting for output and hearing of its loss go to
 * that same writer.
 */
#include "events/emit.h"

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

// Only a first pair keyed "type" is looked at, so the order of the record matters; whatever is not
// recognized is kept rather than made droppable.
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
    // The ordered variant keeps the record's own key order; the plain json type would sort the
    // keys.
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
    standardOutput().write(std::move(line), kindOf(record));
}

bool awaitOutputWritten(std::chrono::steady_clock::duration limit) { return standardOutput().awaitWritten(limit); }

void onOutputLost(std::function<void()> handler) { standardOutput().onOutputLost(std::move(handler)); }

}  // namespace velmora
