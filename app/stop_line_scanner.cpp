/*
 * Joins chunks into lines; `line_` carries an unfinished line to the next call.
 */
#include "app/stop_line_scanner.h"

#include "text/unicode_text.h"

namespace velmora {

bool isStopLine(std::string_view line) { return trimWhitespace(line) == "stop"; }

bool StopLineScanner::feed(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view piece = text.substr(0, end);
        // With 1,000 bytes held, a 24-byte piece still fits; one byte more and the line is dropped
        // up to its newline.
        if (!overlong_ && line_.size() + piece.size() <= maxLineBytes) {
            line_.append(piece);
        } else {
            overlong_ = true;
            line_.clear();
        }
        if (end == std::string_view::npos) return false;
        if (!overlong_ && isStopLine(line_)) return true;
        line_.clear();
        overlong_ = false;
        text.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace velmora
