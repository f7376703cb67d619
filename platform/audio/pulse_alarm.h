#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>

namespace velmora {

// A one-shot deadline on a PulseAudio mainloop: `fire` runs on the mainloop
// thread when `after` has passed, unless the alarm is destroyed first. Create
// and destroy it with the loop lock held (asserted). `fire` may destroy the
// alarm.
class PulseAlarm {
public:
    PulseAlarm(pa_threaded_mainloop* loop, pa_context* context, std::chrono::milliseconds after,
               std::function<void()> fire);
    ~PulseAlarm();
    PulseAlarm(const PulseAlarm&) = delete;
    PulseAlarm& operator=(const PulseAlarm&) = delete;

    // False when the mainloop could not make the timer; the alarm never fires then.
    bool armed() const { return event_ != nullptr; }

private:
    static void onTime(pa_mainloop_api*, pa_time_event*, const timeval*, void* alarm);

    pa_threaded_mainloop* loop_;
    pa_mainloop_api* api_;
    pa_time_event* event_ = nullptr;
    std::function<void()> fire_;
};

}  // namespace velmora
