/*
 * Makes one movie-file video source per camera and hands all of them a single shared playback,
 * which is opened on demand under the mutex.
 */
#include "Kit/Capture/MovieFileCameras.hpp"

#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/MovieFilePlayback.hpp"
#include "Kit/Capture/MovieFileVideoSource.hpp"

namespace kit {

std::shared_ptr<MovieFileCameras> MovieFileCameras::create(std::filesystem::path path)
{
    return std::shared_ptr<MovieFileCameras>(new MovieFileCameras(std::move(path)));
}

MovieFileCameras::MovieFileCameras(std::filesystem::path path)
    : m_path(std::move(path))
{
}

std::unique_ptr<VideoSource> MovieFileCameras::makeSource(const CaptureDevice& camera)
{
    auto duration = camera.activeVideoMinFrameDuration();
    // A minimum frame duration of 0.04 s gives 25 frames a second; an invalid or zero duration
    // gives 30.
    double frameRate = duration.isValid() && duration.seconds() > 0 ? 1 / duration.seconds() : 30;
    return std::make_unique<MovieFileVideoSource>(shared_from_this(), frameRate);
}

std::shared_ptr<MovieFilePlayback> MovieFileCameras::playback(std::string& error)
{
    std::lock_guard lock(m_mutex);
    // A playback still held by any source is reused; once every source has let it go, the file is
    // opened again.
    if (auto running = m_playback.lock())
        return running;
    auto opened = MovieFilePlayback::open(m_path, error);
    if (opened) {
        m_playback = opened;
        // Only successful opens are counted.
        ++m_opened;
    }
    return opened;
}

int MovieFileCameras::playbacksOpened() const
{
    std::lock_guard lock(m_mutex);
    return m_opened;
}

}
