#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace velmora {

// What is wrong with a model file before an engine reads it.
enum class ModelFileFault {
    unreadable,      // missing, or not ours to read
    notRegularFile,  // a folder, a FIFO, a device: reading it could block or never end
    tooLarge,        // beyond what a file of its kind holds: reading it could exhaust memory
    empty,           // no model of any kind is zero bytes long
};

// The checks every engine's model files pass before they are read: a regular
// file we may read, not empty, of at most `maxBytes`. This one looks only at the file's
// status (stat and access), so it is cheap enough for the probe.
std::optional<ModelFileFault> modelFileStatusFault(const std::filesystem::path& path, std::uint64_t maxBytes);

// The same checks on the file opened for reading, as a load does them: the
// open never blocks (a FIFO without a writer would hold it for good).
std::optional<ModelFileFault> modelFileFault(const std::filesystem::path& path, std::uint64_t maxBytes);

// Opens a model file for reading without blocking on a FIFO or a device;
// -1 when it cannot be opened. Reads of a regular file block as usual.
int openModelFile(const std::filesystem::path& path);

// "is missing or unreadable", "is not a regular file", "is larger than N
// bytes", "is empty".
std::string describe(ModelFileFault fault, std::uint64_t maxBytes);

}  // namespace velmora
