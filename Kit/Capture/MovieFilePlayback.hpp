#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct AVFrame;

namespace kit {

class MovieFileDecoder;

// A movie file playing for the cameras that show it, decoded once however many there are, on a
// thread of its own ("movie decoder") a few pictures ahead of the time the cameras last asked
// for, looping at the end of the file. A camera's frame only picks the picture decoded for its
// time. On the real clock a camera never waits: a picture not decoded yet (the machine cannot
// keep up) is a frame missed, counted, and one console line at the end says how many: "Movie file
// <path>: N camera frames dropped; it could not be decoded in time". On a manual clock (a test
// stepping time, where the capture engine makes every frame) a camera waits for its picture.
//
// A time before what the decoder holds, or more than a second past it, moves the decoder there
// (to the key frame before it): a new session, a camera asking out of turn. On the real clock a
// decoder that fell behind the cameras (a tenth of a second) skips ahead to the next key frame
// past them rather than decode pictures that are already late, so a machine that decodes a
// little too slowly loses some frames, not all of them.
//
// Thread-safe: cameras ask on the session's capture thread; the decoder works on its own thread
// and hands pictures over under the lock as FFmpeg references, so a picture a camera is scaling
// stays whole whatever the decoder drops. The destructor stops and joins the thread.
class MovieFilePlayback {
public:
    // Pictures kept decoded past the time asked last: a moment's hold-up of the decoder costs no
    // frame, and one that skipped ahead to catch up gains a lead while the clock comes. As many as
    // fit in 40 MB (twelve of a 1080p movie's), from four to twelve.
    static constexpr int maximumPicturesAhead = 12;
    int picturesAhead() const { return m_picturesAhead; }

    // Opens the file (MovieFileDecoder::open: its first picture decoded here) and starts decoding
    // ahead; nothing, with the reason in `error`, when the file cannot be played. Whether cameras
    // wait for their pictures follows the Kit clock current now (manual: they wait).
    static std::shared_ptr<MovieFilePlayback> open(const std::filesystem::path& path, std::string& error);

    ~MovieFilePlayback();
    MovieFilePlayback(const MovieFilePlayback&) = delete;
    MovieFilePlayback& operator=(const MovieFilePlayback&) = delete;

    // The picture shown `seconds` after the start of play (the last that starts at or before it,
    // the file looping), referenced into `picture` (emptied first); false when it is not decoded
    // yet and the clock is real, or the file can give none.
    bool pictureAt(double seconds, AVFrame& picture);

    int64_t picturesDecoded() const;
    // Pictures asked for and not there in time.
    int64_t picturesMissed() const;
    // Times the decoder, fallen behind the clock, skipped ahead to a key frame.
    int64_t catchUps() const;

    // For tests: runs on the decoder thread before each picture is decoded (a slow decoder). Set
    // it before the pictures it is meant to slow; it must return before the playback is destroyed.
    void setBeforeDecode(std::function<void()> hook);

private:
    // Where in play a picture or an asked time falls: the pass through the file (0, 1, ...) and
    // the time from the file's start.
    struct Position {
        int64_t pass = 0;
        double seconds = 0;
    };
    struct Picture {
        Position position;
        AVFrame* frame;
    };
    enum class Look { found, behind, before, farAhead };

    MovieFilePlayback(std::filesystem::path path, std::unique_ptr<MovieFileDecoder> decoder, bool waitsForPictures);

    Position positionOf(double seconds) const;
    double secondsBetween(Position from, Position to) const;
    static bool startsBy(Position picture, Position time);
    Look lookUp(Position asked, const AVFrame*& found) const;
    void moveTo(Position asked);

    void run();
    bool needsPicture() const;
    void keep(AVFrame& decoded, double seconds);
    void endPass(std::unique_lock<std::mutex>& lock);
    bool isBehind() const;
    void catchUp(std::unique_lock<std::mutex>& lock);
    void trim();
    void clearPictures();

    const std::filesystem::path m_path;
    const bool m_waitsForPictures;
    int m_picturesAhead { maximumPicturesAhead }; // set from the first picture, before the thread starts
    double m_frameInterval; // read-only after construction
    std::unique_ptr<MovieFileDecoder> m_decoder; // used on the decoder thread only

    mutable std::mutex m_mutex;
    // Guarded by m_mutex. Written by the decoder thread, except that a camera sending it elsewhere
    // (moveTo) empties m_pictures and sets m_moveTo, m_origin and m_runAhead; read by both.
    std::deque<Picture> m_pictures; // in order of play; each frame owned here
    std::optional<double> m_durationSeconds; // the file's length, once known
    std::optional<Position> m_asked; // the time a camera asked for last
    std::optional<Position> m_moveTo; // asked by a camera, taken by the decoder thread
    Position m_origin; // where the decoder's current run through the file started
    int64_t m_pass { 0 }; // the decoder's pass through the file
    int64_t m_picturesInRun { 0 };
    bool m_runFromStart { true }; // the current run began at the file's start
    bool m_runAhead { false }; // the current run skipped to a key frame past the time asked
    int64_t m_catchUps { 0 };
    bool m_exhausted { false }; // the file gives no more pictures from anywhere
    bool m_stopping { false };
    int64_t m_decoded { 0 };
    int64_t m_missed { 0 };
    std::function<void()> m_beforeDecode;
    std::condition_variable m_work; // the decoder thread waits here for something to do
    std::condition_variable m_pictureReady; // cameras on a manual clock wait here

    std::thread m_thread;
};

}
