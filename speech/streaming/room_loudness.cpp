/*
 * Counts windows by level in a histogram and reads the gap between two of its percentiles, so no
 * window has to be kept.
 */
#include "speech/streaming/room_loudness.h"

#include <algorithm>
#include <cmath>

namespace velmora {

void RoomLoudness::accept(std::span<const float> window) {
    if (window.empty()) return;
    double energy = 0;
    for (const float sample : window) energy += double(sample) * sample;
    if (energy == 0) return;
    const double decibels = 20 * std::log10(std::sqrt(energy / double(window.size())));
    // A level of -35.4 dB rounds to -35 and is counted at index 85; levels under the floor share
    // index 0.
    const auto step = std::clamp(static_cast<int>(std::lround(decibels)), floorDecibels, 0) - floorDecibels;
    ++windowsAtLevel_[static_cast<std::size_t>(step)];
    ++windows_;
}

std::optional<double> RoomLoudness::separationDecibels(std::uint64_t fewestWindows) const {
    if (windows_ == 0 || windows_ < fewestWindows) return std::nullopt;
    return levelAtShare(0.9) - levelAtShare(0.05);
}

double RoomLoudness::levelAtShare(double share) const {
    // With 200 windows, a share of 0.05 gives rank 10, so the level of the 11th quietest window is
    // returned.
    const auto rank = static_cast<std::uint64_t>(share * double(windows_));
    std::uint64_t counted = 0;
    for (std::size_t step = 0; step < windowsAtLevel_.size(); ++step) {
        counted += windowsAtLevel_[step];
        if (counted > rank) return double(step) + floorDecibels;
    }
    return 0;
}

}  // namespace velmora
