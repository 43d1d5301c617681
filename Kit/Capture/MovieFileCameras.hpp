#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace kit {

class CaptureDevice;
class MovieFilePlayback;
class VideoSource;

// A movie file played as every camera of the phone (the hosts' --camera): each camera's source
// reads one shared playback, so the movie is decoded once however many cameras show it. The
// playback lives while a source uses it: when a session's sources go, its decoder thread ends,
// and the next session opens the file again.
//
// Thread-safe: sources are made and open the playback on the capture engine's queues.
class MovieFileCameras : public std::enable_shared_from_this<MovieFileCameras> {
public:
    static std::shared_ptr<MovieFileCameras> create(std::filesystem::path path);

    const std::filesystem::path& path() const { return m_path; }

    // A source for `camera`, at its frame rate, over the shared playback.
    std::unique_ptr<VideoSource> makeSource(const CaptureDevice& camera);
    // The playback the sources share, opened when none is running; nothing, with the reason in
    // `error`, when the file cannot be played.
    std::shared_ptr<MovieFilePlayback> playback(std::string& error);
    // How many times the file was opened for playing.
    int playbacksOpened() const;

private:
    explicit MovieFileCameras(std::filesystem::path path);

    const std::filesystem::path m_path;
    mutable std::mutex m_mutex;
    std::weak_ptr<MovieFilePlayback> m_playback; // guarded by m_mutex: the sources hold it
    int m_opened { 0 }; // guarded by m_mutex
};

}
