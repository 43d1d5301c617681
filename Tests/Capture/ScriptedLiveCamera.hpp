#pragma once

#include "Kit/Capture/LiveVideoSource.hpp"
#include "Kit/Media/PixelBuffer.hpp"

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace capturetest {

// A live camera the test plays: frames arrive when the test pushes them, and opening succeeds or
// fails as the test says, as a webcam that is unplugged and plugged back in.
class ScriptedLiveCamera final : public kit::LiveVideoSource {
public:
    struct Control {
        std::mutex mutex;
        FrameHandler handler;          // guarded by mutex; set while open
        int width = 0, height = 0;     // guarded by mutex
        int starts = 0;                // guarded by mutex
        bool plugged = true;           // guarded by mutex

        std::condition_variable started;

        // A frame of one grey level, captured now, from the test's thread, once the camera is
        // open (it opens on a queue of its own, in real time).
        bool push(uint8_t level)
        {
            std::unique_lock lock(mutex);
            if (!started.wait_for(lock, std::chrono::seconds(10), [&] { return bool(handler); }))
                return false;
            auto buffer = kit::PixelBuffer::create(kit::PixelFormat::bgra, width, height);
            buffer->lockBaseAddress();
            std::memset(buffer->baseAddress(), level, buffer->dataSize());
            buffer->unlockBaseAddress();
            auto handle = handler;
            lock.unlock();
            handle({ buffer, std::chrono::steady_clock::now(), 0 });
            return true;
        }
        int startCount()
        {
            std::lock_guard lock(mutex);
            return starts;
        }
        void setPlugged(bool isPlugged)
        {
            std::lock_guard lock(mutex);
            plugged = isPlugged;
            if (!plugged)
                handler = nullptr;
        }
    };

    explicit ScriptedLiveCamera(std::shared_ptr<Control> control)
        : m_control(std::move(control))
    {
    }

    std::string description() const override { return "camera Scripted"; }
    bool configure(int width, int height, kit::FourCharCode) override
    {
        std::lock_guard lock(m_control->mutex);
        m_control->width = width, m_control->height = height;
        return true;
    }
    bool start(double, FrameHandler handler, std::string& error) override
    {
        std::lock_guard lock(m_control->mutex);
        ++m_control->starts;
        if (!m_control->plugged) {
            error = "no such device";
            return false;
        }
        m_control->handler = std::move(handler);
        m_control->started.notify_all();
        return true;
    }
    void stop() override
    {
        std::lock_guard lock(m_control->mutex);
        m_control->handler = nullptr;
    }

private:
    std::shared_ptr<Control> m_control;
};

}
