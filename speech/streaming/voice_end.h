#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace velmora {

// Where the voice in `audio` (16 kHz, an utterance and what followed it) was
// last heard: the end of its last 20 ms frame within 30 dB of its loudest,
// when at least `quietSeconds` of quieter audio follow to the end. None when
// the voice goes on to the end, or the room is as loud as that throughout.
//
// The detector ends speech at its last voiced sound, often before a final
// consonant fades, and a decode made after the speech has ended hears the
// quiet after it too: this places the end where a listener hears it.
std::optional<std::size_t> voiceEnd(std::span<const float> audio, double quietSeconds);

}  // namespace velmora
