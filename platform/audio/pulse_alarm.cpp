/*
 * Runs a handler once on the mainloop thread at a deadline, by way of a PulseAudio timer that the
 * constructor creates and the destructor frees.
 */
#include "platform/audio/pulse_alarm.h"

#include <pulse/rtclock.h>

#include "platform/audio/pulse_loop_lock.h"

namespace velmora {

PulseAlarm::PulseAlarm(pa_threaded_mainloop* loop, pa_context* context, std::chrono::milliseconds after,
                       std::function<void()> fire)
    : loop_(loop), api_(pa_threaded_mainloop_get_api(loop)), fire_(std::move(fire)) {
    assertLoopLockHeld(loop_);
    // The deadline is in microseconds: 3000 ms adds 3,000,000.
    const auto deadline = pa_rtclock_now() + static_cast<pa_usec_t>(after.count()) * PA_USEC_PER_MSEC;
    event_ = pa_context_rttime_new(context, deadline, &PulseAlarm::onTime, this);
}

PulseAlarm::~PulseAlarm() {
    assertLoopLockHeld(loop_);
    if (event_) api_->time_free(event_);
}

void PulseAlarm::onTime(pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
    auto* alarm = static_cast<PulseAlarm*>(data);
    // Moved out first: the handler may destroy the alarm, and with it `fire_`.
    const auto fire = std::move(alarm->fire_);
    // A moved-from std::function has an unspecified value, so it is cleared explicitly. Nothing
    // after the call to fire may touch the alarm.
    alarm->fire_ = nullptr;
    if (fire) fire();
}

}  // namespace velmora
