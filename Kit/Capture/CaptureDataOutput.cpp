/*
 * Hands each sample buffer from the session to the delegate on its callback queue. The delegate
 * and queue are stored and read as one pair under m_mutex, so a delivery never pairs a new
 * delegate with an old queue. deliver counts the tasks it has queued in a shared atomic; with
 * discardWhileBusy, a nonzero count turns the buffer into a drop notice instead. Both paths do
 * nothing without a queue, and the weak delegate is locked only when the task runs, so a delegate
 * released in between is not called.
 */
#include "Kit/Capture/CaptureDataOutput.hpp"

#include "Kit/Foundation/DispatchQueue.hpp"

namespace kit {

// Both fields change under one lock, so receiver() sees either the old pair or the new one.
void CaptureDataOutput::setSampleBufferDelegate(std::weak_ptr<CaptureDataOutputSampleBufferDelegate> delegate, std::shared_ptr<DispatchQueue> queue)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
    m_queue = std::move(queue);
}

std::shared_ptr<CaptureDataOutputSampleBufferDelegate> CaptureDataOutput::sampleBufferDelegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

std::shared_ptr<DispatchQueue> CaptureDataOutput::sampleBufferCallbackQueue() const
{
    std::lock_guard lock(m_mutex);
    return m_queue;
}

// The delegate and its queue, read together under the lock.
std::pair<std::weak_ptr<CaptureDataOutputSampleBufferDelegate>, std::shared_ptr<DispatchQueue>> CaptureDataOutput::receiver() const
{
    std::lock_guard lock(m_mutex);
    return { m_delegate, m_queue };
}

void CaptureDataOutput::deliver(std::shared_ptr<SampleBuffer> sampleBuffer, std::shared_ptr<CaptureConnection> connection, bool discardWhileBusy)
{
    auto [delegate, queue] = receiver();
    if (!queue)
        return;
    // The output may go away before the queue runs the task; the task keeps it alive.
    auto self = std::static_pointer_cast<CaptureDataOutput>(shared_from_this());
    // The count covers every queued task not yet finished, including ones whose delegate has since
    // gone away.
    if (discardWhileBusy && m_inFlight->load() > 0) {
        deliverDrop(std::move(sampleBuffer), std::move(connection));
        return;
    }
    // Incremented before the task is queued, so its decrement can never come first and push the
    // count below zero.
    m_inFlight->fetch_add(1);
    // The binding goes in by an init-capture: clang 14 (the fuzz build's) cannot capture a structured binding.
    queue->async([self, weakDelegate = delegate, inFlight = m_inFlight, sampleBuffer = std::move(sampleBuffer), connection = std::move(connection)] {
        if (auto receiver = weakDelegate.lock())
            receiver->captureOutputDidOutputSampleBuffer(*self, sampleBuffer, connection.get());
        // Decremented whether or not the delegate was still there; otherwise a vanished delegate
        // would leave the count above zero, and every later buffer sent with discardWhileBusy
        // would become a drop.
        inFlight->fetch_sub(1);
    });
}

void CaptureDataOutput::deliverDrop(std::shared_ptr<SampleBuffer> sampleBuffer, std::shared_ptr<CaptureConnection> connection)
{
    auto [delegate, queue] = receiver();
    if (!queue)
        return;
    auto self = std::static_pointer_cast<CaptureDataOutput>(shared_from_this());
    queue->async([self, weakDelegate = delegate, sampleBuffer = std::move(sampleBuffer), connection = std::move(connection)] {
        if (auto receiver = weakDelegate.lock())
            receiver->captureOutputDidDropSampleBuffer(*self, sampleBuffer, connection.get());
    });
}

}
