/*
 * Keeps an output's connections and a non-owning link to its session, each read or changed under
 * the output's own mutex so that delivery and configuration may overlap; connections are only
 * appended, in the order the session adds them.
 */
#include "Kit/Capture/CaptureOutput.hpp"

#include "Kit/Capture/CaptureConnection.hpp"

namespace kit {

std::vector<std::shared_ptr<CaptureConnection>> CaptureOutput::connections() const
{
    std::lock_guard lock(m_mutex);
    return m_connections;
}

std::shared_ptr<CaptureConnection> CaptureOutput::connectionWithMediaType(MediaType mediaType) const
{
    std::lock_guard lock(m_mutex);
    // A scan in insertion order, so when two connections carry the same media type the earlier one
    // wins.
    for (auto& connection : m_connections) {
        if (connection->mediaType() == mediaType)
            return connection;
    }
    return nullptr;
}

std::shared_ptr<CaptureMultiCamSession> CaptureOutput::session() const
{
    std::lock_guard lock(m_mutex);
    // An empty pointer once the session is gone, since the output never keeps it alive.
    return m_session.lock();
}

void CaptureOutput::setSession(std::weak_ptr<CaptureMultiCamSession> session)
{
    std::lock_guard lock(m_mutex);
    m_session = std::move(session);
}

void CaptureOutput::addConnection(std::shared_ptr<CaptureConnection> connection)
{
    std::lock_guard lock(m_mutex);
    m_connections.push_back(std::move(connection));
}

}
