#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace velmora {

// How loud the room is beside the speaker: how far the level of the
// dictation's quietest twentieth of windows lies below that of its loudest
// tenth, in dB. In a quiet room the speaker's pauses (or, in speech without
// a pause, the quiet between its sounds) lie 24 dB or more below the speech;
// noise or other talkers fill them, so the gap closes to the speech's own
// distance above them. Levels are the windows' RMS, counted in 1 dB steps, so the
// cost and memory stay fixed however long the dictation. Windows of digital
// silence are not counted: a muted microphone, or a stream that has not yet
// begun delivering, says nothing of the room. Used on one thread.
class RoomLoudness {
public:
    // One window of audio (full scale 1).
    void accept(std::span<const float> window);
    // The gap, once `fewestWindows` windows not digitally silent were heard;
    // none before.
    std::optional<double> separationDecibels(std::uint64_t fewestWindows) const;

private:
    // The level below which `share` of the windows lie, in dBFS.
    double levelAtShare(double share) const;

    static constexpr int floorDecibels = -120;  // fainter windows count as this
    std::array<std::uint64_t, -floorDecibels + 1> windowsAtLevel_{};  // index: dB above the floor
    std::uint64_t windows_ = 0;
};

}  // namespace velmora
