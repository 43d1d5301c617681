/*
 * Records from a sound server's source on a thread of its own and hands the samples on in timed
 * chunks; it also lists the server's sources. start opens a PulseConnection and a
 * PulseRecordStream under the connection's lock, then launches run. run holds that lock except
 * while the handler runs: it reads what arrived into a SampleChunker, times it by the stream's
 * next-sample time, and waits for a signal when nothing is ready. stop sets m_stopping under the
 * lock and signals, joins the thread, then drops the stream under the lock and the connection
 * last.
 */
#include "Kit/Capture/PulseAudio/PulseMicrophoneSource.hpp"

#include "Kit/Capture/PulseAudio/PulseConnection.hpp"
#include "Kit/Capture/PulseAudio/PulseRecordStream.hpp"
#include "Kit/Capture/PulseAudio/SampleChunker.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FatalError.hpp"

#include <mutex>

#include <pthread.h>
#include <pulse/introspect.h>

namespace kit {

namespace {

struct SourceListing {
    PulseConnection* connection;
    std::vector<LiveDevice> devices;
    bool done { false };
    bool failed { false };

    // libpulse calls this once per source with `end` 0, then once more with `end` nonzero:
    // positive at the end of the list, negative on an error. It runs on the mainloop thread with
    // the lock held.
    static void add(pa_context*, const pa_source_info* info, int end, void* listing)
    {
        auto& self = *static_cast<SourceListing*>(listing);
        if (end) {
            self.done = true;
            self.failed = end < 0;
            self.connection->signal();
            return;
        }
        LiveDevice device;
        device.id = std::string(PulseMicrophoneSource::idPrefix) + info->name;
        device.kind = LiveDevice::Kind::microphone;
        // A source may have no description, and then its server name stands in.
        device.name = info->description ? info->description : info->name;
        self.devices.push_back(std::move(device));
    }
};

}

PulseMicrophoneSource::PulseMicrophoneSource(std::string sourceName)
    : m_sourceName(std::move(sourceName))
{
}

PulseMicrophoneSource::~PulseMicrophoneSource()
{
    stop();
}

std::vector<LiveDevice> PulseMicrophoneSource::list(std::string& error)
{
    auto connection = PulseConnection::open(serverTimeout, error);
    if (!connection)
        return {};
    std::unique_lock lock(*connection);
    SourceListing listing { connection.get(), {} };
    pa_operation* operation = pa_context_get_source_info_list(connection->context(), SourceListing::add, &listing);
    if (!operation) {
        error = "cannot list the sound server's sources: " + connection->errorText();
        return {};
    }
    // False when the deadline passed before the end of the list arrived.
    bool answered = connection->waitUntil([&] { return listing.done; }, serverTimeout);
    // Cancelled under the lock, so the callback never sees `listing` after it is gone.
    pa_operation_cancel(operation);
    pa_operation_unref(operation);
    if (!answered || listing.failed) {
        error = answered ? "cannot list the sound server's sources: " + connection->errorText() : "the sound server listed no sources within its time";
        return {};
    }
    return std::move(listing.devices);
}

std::string PulseMicrophoneSource::description() const
{
    return "microphone " + (m_sourceName.empty() ? std::string("(default source)") : m_sourceName);
}

bool PulseMicrophoneSource::start(ChunkHandler handler, std::string& error)
{
    // A running reading thread keeps this set, so a second start would make a second thread over
    // the same members.
    if (m_delivering) {
        error = description() + " is already running";
        return false;
    }
    // When nothing was started, m_connection is null and stop returns at once.
    stop(); // a thread that ended on its own is joined, and its server let go
    auto connection = PulseConnection::open(serverTimeout, error);
    if (!connection)
        return false;
    std::unique_lock lock(*connection);
    auto stream = PulseRecordStream::open(*connection, m_sourceName, sampleRate, chunkSamples, serverTimeout, error);
    if (!stream)
        return false; // the lock goes before the connection, the stream before both
    m_stream = std::move(stream);
    m_stopping = false;
    // Released before the thread starts, so that run can take the lock.
    lock.unlock();
    m_connection = std::move(connection);
    // Set before the thread exists, so a start() right after this one is refused.
    m_delivering = true;
    // `this` outlives the thread: stop(), which the destructor calls, joins it.
    m_thread = std::thread([this, handler = std::move(handler)] { run(handler); });
    return true;
}

void PulseMicrophoneSource::stop()
{
    // The handler runs on m_thread, and joining it from itself cannot succeed.
    if (m_thread.get_id() == std::this_thread::get_id())
        fatalError("PulseMicrophoneSource::stop() called from its own chunk handler", "Kit/PulseMicrophoneSource");
    if (!m_connection)
        return;
    {
        std::unique_lock lock(*m_connection);
        // Set under the lock, so run cannot read the flag as false and then miss this signal by
        // waiting after it.
        m_stopping = true;
        m_connection->signal();
    }
    if (m_thread.joinable())
        m_thread.join();
    {
        std::unique_lock lock(*m_connection);
        // The stream's destructor needs the lock, because the mainloop thread may still be running
        // its callbacks.
        m_stream.reset();
    }
    // Freed unlocked and last, after the stream that refers to it.
    m_connection.reset();
}

void PulseMicrophoneSource::run(ChunkHandler handler)
{
    pthread_setname_np(pthread_self(), "microphone");
    SampleChunker chunker(sampleRate, chunkSamples);
    std::unique_lock lock(*m_connection);
    while (!m_stopping) {
        if (!m_stream->isRecording()) {
            // Before the line, so that whoever reads it may start again at once.
            m_delivering = false;
            Console::print(description() + ": the sound server stopped the recording (" + m_connection->errorText() + "); no more sound");
            return;
        }
        // False means nothing was ready, so the thread sleeps until a stream callback or stop()
        // signals.
        if (!deliverWhatArrived(lock, chunker, handler))
            m_connection->wait();
    }
    m_delivering = false;
}

// False when there was nothing to deliver yet. The handler runs unlocked, so that the server's
// callbacks never wait for it.
bool PulseMicrophoneSource::deliverWhatArrived(std::unique_lock<PulseConnection>& lock, SampleChunker& chunker, const ChunkHandler& handler)
{
    m_stream->readInto(chunker);
    auto nextSampleTime = m_stream->timeOfNextSample();
    // Before the first timing report there is no time to give, so the samples wait in the chunker
    // and are timed once a report has come.
    if (!nextSampleTime || !chunker.hasChunk())
        return false;
    // The next unread sample follows the last one just read, so its time is the end time
    // takeChunks counts back from.
    auto chunks = chunker.takeChunks(*nextSampleTime);
    // Unlocked so the mainloop's callbacks and stop() are not held up by the handler. m_stopping
    // is read again only after the lock is back.
    lock.unlock();
    for (auto& chunk : chunks)
        handler(std::move(chunk));
    lock.lock();
    return true;
}

}
