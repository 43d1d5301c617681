#include "Kit/Shell/MoviePlayer.hpp"

#include "Kit/Capture/MovieFileVideoSource.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageContext.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelFormat.hpp"
#include "Kit/Shell/MovieAudioDecoder.hpp"

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <vector>

namespace kit {

namespace {

// Sound queued on the device ahead of what it plays: enough to ride over a slow picture.
constexpr double soundAheadSeconds = 0.5;

}

// What the player's queue decodes with, and what it hands to the main thread.
struct MoviePlayer::Decoding {
    Decoding(std::filesystem::path path, double durationSeconds)
        : video(std::move(path), frameRate)
        , frameCount(std::max<int64_t>(1, int64_t(std::ceil(durationSeconds * frameRate - 1e-6))))
    {
    }

    // Queue only.
    MovieFileVideoSource video;
    std::unique_ptr<MovieAudioDecoder> audio;
    uint32_t device = 0;
    int64_t nextIndex = 0;
    const int64_t frameCount;

    std::mutex lock;
    struct Picture {
        int64_t index;
        std::shared_ptr<const Image> image;
    };
    std::deque<Picture> pictures; // guarded by lock; pushed by the queue, taken by the main thread
    bool working = false;          // guarded by lock; a decoding task is queued or running
    std::atomic<bool> stopped { false }; // set by the main thread when the player goes

    void decodePictures();
    void topUpSound();
};

void MoviePlayer::Decoding::decodePictures()
{
    while (!stopped && nextIndex < frameCount) {
        {
            std::lock_guard guard(lock);
            if (pictures.size() >= size_t(picturesAhead))
                return;
        }
        auto buffer = video.makeFrame(nextIndex);
        auto bitmap = buffer ? ImageContext().createBitmap(*buffer) : nullptr;
        auto image = bitmap ? Image::create(std::move(bitmap)) : nullptr;
        std::lock_guard guard(lock);
        if (image)
            pictures.push_back({ nextIndex, std::move(image) });
        ++nextIndex;
    }
}

void MoviePlayer::Decoding::topUpSound()
{
    if (!audio)
        return;
    auto bytesAhead = uint32_t(soundAheadSeconds * audio->sampleRate() * audio->channelCount() * sizeof(float));
    std::vector<float> samples;
    while (!stopped && SDL_GetQueuedAudioSize(device) < bytesAhead) {
        samples.clear();
        if (!audio->decodeMore(samples)) {
            audio = nullptr;
            return;
        }
        SDL_QueueAudio(device, samples.data(), uint32_t(samples.size() * sizeof(float)));
    }
}

MoviePlayer::MoviePlayer(double durationSeconds)
    : m_durationSeconds(durationSeconds)
    , m_start(Clock::current()->now())
    , m_queue(DispatchQueue::create("movie player"))
{
}

std::unique_ptr<MoviePlayer> MoviePlayer::start(const std::filesystem::path& path, int width, int height, double durationSeconds)
{
    std::unique_ptr<MoviePlayer> player(new MoviePlayer(durationSeconds));
    auto decoding = std::make_shared<Decoding>(path, durationSeconds);
    bool configured = false;
    // The source is bound to the thread that decodes with it.
    player->m_queue->sync([&] { configured = decoding->video.configure(width, height, PixelFormat::bgra); });
    if (!configured)
        return nullptr;
    player->m_decoding = std::move(decoding);
    player->openSound(path);
    player->requestPictures();
    return player;
}

MoviePlayer::~MoviePlayer()
{
    if (m_decoding) {
        m_decoding->stopped = true;
        // Whatever the queue is doing with the device and the decoders ends before they go.
        m_queue->sync([] { });
    }
    if (m_device) {
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void MoviePlayer::openSound(const std::filesystem::path& path)
{
    std::string error;
    auto audio = MovieAudioDecoder::open(path, error);
    if (!audio)
        return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Console::print(std::string("Playing without sound: ") + SDL_GetError());
        return;
    }
    SDL_AudioSpec wanted {};
    wanted.freq = audio->sampleRate();
    wanted.format = AUDIO_F32SYS;
    wanted.channels = uint8_t(audio->channelCount());
    wanted.samples = 1024;
    // No changes allowed: SDL converts the track's rate and channels to the device's itself.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (!m_device) {
        Console::print(std::string("Playing without sound: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // Handed over before the queue's first task, which the queue's own hand-off orders after this.
    m_decoding->audio = std::move(audio);
    m_decoding->device = m_device;
    SDL_PauseAudioDevice(m_device, 0);
}

void MoviePlayer::requestPictures()
{
    {
        std::lock_guard guard(m_decoding->lock);
        if (m_decoding->working)
            return;
        m_decoding->working = true;
    }
    m_queue->async([decoding = m_decoding] {
        decoding->decodePictures();
        decoding->topUpSound();
        std::lock_guard guard(decoding->lock);
        decoding->working = false;
    });
}

std::shared_ptr<const Image> MoviePlayer::takeDueFrame()
{
    auto elapsed = Clock::toSeconds(Clock::current()->now() - m_start);
    std::shared_ptr<const Image> due;
    {
        std::lock_guard guard(m_decoding->lock);
        auto& pictures = m_decoding->pictures;
        while (!pictures.empty() && double(pictures.front().index) / frameRate <= elapsed + 1e-6) {
            due = std::move(pictures.front().image);
            pictures.pop_front();
        }
    }
    requestPictures();
    return due;
}

bool MoviePlayer::hasEnded() const
{
    return Clock::toSeconds(Clock::current()->now() - m_start) >= m_durationSeconds;
}

}
