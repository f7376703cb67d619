/*
 * Checks when a thread counts as holding a threaded mainloop's lock: inside a PulseLoopLock scope,
 * nested or not, and on the loop's own thread while it runs a callback. The fixture starts a fresh
 * loop for each test and stops it afterwards. A lock on one loop must not count for another loop,
 * nor for another thread.
 */
#include "platform/audio/pulse_loop_lock.h"

#include <gtest/gtest.h>
#include <pulse/mainloop-api.h>

#include <future>
#include <thread>

namespace velmora::testing {
namespace {

// A running mainloop of the test's own; no server needed.
class PulseLoopLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop_ = pa_threaded_mainloop_new();
        ASSERT_NE(loop_, nullptr);
        ASSERT_EQ(pa_threaded_mainloop_start(loop_), 0);
    }
    void TearDown() override {
        // Stopping joins the loop thread, so it comes before the free and must be called without
        // the lock held.
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    static bool heldElsewhere(pa_threaded_mainloop* loop) {
        // The async policy forces a new thread, which never took the lock.
        return std::async(std::launch::async, [loop] { return PulseLoopLock::isHeld(loop); }).get();
    }

    pa_threaded_mainloop* loop_ = nullptr;
};

TEST_F(PulseLoopLockTest, HeldExactlyInItsScopeOnThisThread) {
    EXPECT_FALSE(PulseLoopLock::isHeld(loop_));
    {
        PulseLoopLock lock(loop_);
        EXPECT_TRUE(PulseLoopLock::isHeld(loop_));
        EXPECT_FALSE(heldElsewhere(loop_));
        {
            PulseLoopLock again(loop_);
            EXPECT_TRUE(PulseLoopLock::isHeld(loop_));
        }
        EXPECT_TRUE(PulseLoopLock::isHeld(loop_)) << "the inner scope released the outer one's hold";
    }
    EXPECT_FALSE(PulseLoopLock::isHeld(loop_));
}

TEST_F(PulseLoopLockTest, HeldInTheLoopsCallbacks) {
    std::promise<bool> held;
    {
        PulseLoopLock lock(loop_);
        // The callback can run only once this scope releases the lock, so the wait for its answer
        // comes after the scope; waiting inside would deadlock.
        pa_mainloop_api_once(
            pa_threaded_mainloop_get_api(loop_),
            [](pa_mainloop_api*, void* data) {
                auto* test = static_cast<std::pair<pa_threaded_mainloop*, std::promise<bool>*>*>(data);
                PulseLoopLock nested(test->first);  // takes nothing on the loop thread
                test->second->set_value(PulseLoopLock::isHeld(test->first));
                delete test;
            },
            new std::pair<pa_threaded_mainloop*, std::promise<bool>*>(loop_, &held));
    }
    EXPECT_TRUE(held.get_future().get());
}

TEST_F(PulseLoopLockTest, AnotherLoopsLockIsNotThisOne) {
    pa_threaded_mainloop* other = pa_threaded_mainloop_new();
    ASSERT_NE(other, nullptr);
    {
        PulseLoopLock lock(other);
        EXPECT_FALSE(PulseLoopLock::isHeld(loop_));
        EXPECT_TRUE(PulseLoopLock::isHeld(other));
    }
    pa_threaded_mainloop_free(other);
}

}  // namespace
}  // namespace velmora::testing
