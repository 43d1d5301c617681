#pragma once

#include "Kit/Foundation/Clock.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace kit {

class DispatchQueue;
class Image;

// A library movie playing in the desktop window: its pictures at their times on the clock (frame
// n at n / 30 s, the rate the phone films at, scaled to fill the size asked for) and its sound
// through the desktop's audio device (SDL), from the moment it starts. Pictures are decoded ahead
// on the player's own "movie player" queue, a few at a time, so a phone-sized movie never holds up
// the window's frames; a desktop without sound plays the pictures alone, after one console line.
//
// Thread contract: made, asked and destroyed on the main thread. Decoded pictures cross to it
// under a lock; the audio device is fed from the player's queue (SDL locks the device for each
// call) and closed only after that queue has finished its work.
class MoviePlayer {
public:
    static constexpr double frameRate = 30;
    static constexpr int picturesAhead = 4;

    // Nothing, with one console line, when the movie's pictures cannot be decoded.
    static std::unique_ptr<MoviePlayer> start(const std::filesystem::path& path, int width, int height, double durationSeconds);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // The newest picture due by now that was not taken yet; null when no new one is due or decoded.
    std::shared_ptr<const Image> takeDueFrame();
    // The clock has passed the movie's length.
    bool hasEnded() const;
    bool playsSound() const { return m_device != 0; }

private:
    struct Decoding;
    MoviePlayer(double durationSeconds);
    void openSound(const std::filesystem::path& path);
    void requestPictures();

    const double m_durationSeconds;
    const Clock::TimePoint m_start;
    std::shared_ptr<DispatchQueue> m_queue;
    std::shared_ptr<Decoding> m_decoding;
    uint32_t m_device { 0 }; // SDL's audio device id; 0 without sound
};

}
