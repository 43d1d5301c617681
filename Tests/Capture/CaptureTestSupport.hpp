/*
 * Shared helpers for capture tests. One builds a device profile in which every camera format has
 * the same small size. The other is a delegate that records each sample buffer along with the
 * output that delivered it, guarded by a mutex, so a test can later ask for one output's buffers
 * in delivery order.
 */
#pragma once

#include "Kit/Capture/CaptureOutput.hpp"
#include "Kit/Device/DeviceProfile.hpp"
#include "Kit/Media/SampleBuffer.hpp"

#include <memory>
#include <mutex>
#include <vector>

namespace capturetest {

// The phone's default profile with small camera formats, so that tests stream many frames cheaply.
inline kit::DeviceProfile smallPhone(int width = 320, int height = 180)
{
    auto profile = kit::DeviceProfile::defaultProfile();
    // Every format of every camera is resized, whatever size it declared.
    for (auto& camera : profile.cameras) {
        for (auto& format : camera.formats)
            format.width = width, format.height = height;
    }
    return profile;
}

// Notes every buffer each output delivers.
class RecordingDelegate : public kit::CaptureDataOutputSampleBufferDelegate {
public:
    struct Delivery {
        const kit::CaptureOutput* output;
        std::shared_ptr<kit::SampleBuffer> sampleBuffer;
    };

    // Takes the lock because buffers may be delivered on an output's queue while the test thread
    // reads them back with from() or clear().
    void captureOutputDidOutputSampleBuffer(kit::CaptureOutput& output, const std::shared_ptr<kit::SampleBuffer>& sampleBuffer, kit::CaptureConnection*) override
    {
        std::lock_guard lock(m_mutex);
        m_deliveries.push_back({ &output, sampleBuffer });
    }

    // Matches outputs by address and keeps delivery order; an output that delivered nothing gives
    // an empty vector.
    std::vector<std::shared_ptr<kit::SampleBuffer>> from(const kit::CaptureOutput& output) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::shared_ptr<kit::SampleBuffer>> buffers;
        for (auto& delivery : m_deliveries) {
            if (delivery.output == &output)
                buffers.push_back(delivery.sampleBuffer);
        }
        return buffers;
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_deliveries.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Delivery> m_deliveries;
};

}
