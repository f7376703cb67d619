#pragma once

#include <optional>
#include <string>

#include "speech/pocketsphinx/pocketsphinx_model_files.h"

namespace velmora {

// Whether the files of a readable model are sound enough to hand to the
// engine, which trusts their headers and sizes: on a file cut short or
// damaged it reads past its buffers or ends the process. Reads headers,
// sizes and the small tables the engine indexes by (a few milliseconds for
// Debian's model), and checks that the files agree with each other. None when
// sound; otherwise a sentence naming the file and what is wrong with it.
// Reads the files through their descriptors; `model` has no fault.
std::optional<std::string> modelStructureFault(const OpenedPocketsphinxModel& model);

}  // namespace velmora
