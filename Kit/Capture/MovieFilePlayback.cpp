#include "Kit/Capture/MovieFilePlayback.hpp"

#include "Kit/Capture/MovieFileDecoder.hpp"
#include "Kit/Foundation/Clock.hpp"
#include "Kit/Foundation/Console.hpp"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <pthread.h>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Times computed from a frame index and a rate differ from the file's timestamps by rounding
// only; within this margin a picture counts as starting at the asked time.
constexpr double timeTolerance = 0.001;
// A time further past the decoded pictures than this moves the decoder to the key frame before
// it instead of decoding through.
constexpr double forwardSeekSeconds = 1.0;
// Pictures kept before the one shown last, for a camera asking a frame behind another.
constexpr size_t picturesBehind = 2;
// On the real clock, a decoder whose newest picture is this far behind the time asked skips
// ahead to a key frame at least skipAheadSeconds past it: every picture until there would come
// too late (the cameras' picture is missed already), and a decoder that fell this far behind
// with its pictures ahead in hand is slower than the clock, not held up for a moment.
constexpr double catchUpSeconds = 0.1;
constexpr double skipAheadSeconds = 0.1;
// What the pictures decoded ahead may take.
constexpr int64_t aheadBytes = 40 << 20;
constexpr int minimumPicturesAhead = 4;

}

std::shared_ptr<MovieFilePlayback> MovieFilePlayback::open(const std::filesystem::path& path, std::string& error)
{
    auto decoder = MovieFileDecoder::open(path, error);
    if (!decoder)
        return nullptr;
    AVFrame* first = av_frame_alloc();
    auto seconds = first ? decoder->decodeNext(*first) : std::nullopt;
    if (!seconds) {
        av_frame_free(&first);
        error = "out of memory";
        return nullptr;
    }
    std::shared_ptr<MovieFilePlayback> playback(new MovieFilePlayback(path, std::move(decoder), Clock::current()->isManual()));
    int pictureBytes = av_image_get_buffer_size(AVPixelFormat(first->format), first->width, first->height, 1);
    if (pictureBytes > 0)
        playback->m_picturesAhead = int(std::clamp<int64_t>(aheadBytes / pictureBytes, minimumPicturesAhead, maximumPicturesAhead));
    {
        // The first picture is there before the first frame asks for it.
        std::lock_guard lock(playback->m_mutex);
        playback->keep(*first, *seconds);
    }
    av_frame_free(&first);
    playback->m_thread = std::thread([raw = playback.get()] { raw->run(); });
    return playback;
}

MovieFilePlayback::MovieFilePlayback(std::filesystem::path path, std::unique_ptr<MovieFileDecoder> decoder, bool waitsForPictures)
    : m_path(std::move(path))
    , m_waitsForPictures(waitsForPictures)
    , m_frameInterval(decoder->frameIntervalSeconds())
    , m_decoder(std::move(decoder))
    , m_durationSeconds(m_decoder->durationSeconds())
{
}

MovieFilePlayback::~MovieFilePlayback()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_work.notify_all();
    m_pictureReady.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    clearPictures();
    if (m_missed > 0)
        Console::print("Movie file " + m_path.string() + ": " + std::to_string(m_missed) + " camera frames dropped; it could not be decoded in time");
}

int64_t MovieFilePlayback::picturesDecoded() const
{
    std::lock_guard lock(m_mutex);
    return m_decoded;
}

int64_t MovieFilePlayback::picturesMissed() const
{
    std::lock_guard lock(m_mutex);
    return m_missed;
}

int64_t MovieFilePlayback::catchUps() const
{
    std::lock_guard lock(m_mutex);
    return m_catchUps;
}

void MovieFilePlayback::setBeforeDecode(std::function<void()> hook)
{
    std::lock_guard lock(m_mutex);
    m_beforeDecode = std::move(hook);
}

bool MovieFilePlayback::pictureAt(double seconds, AVFrame& picture)
{
    av_frame_unref(&picture);
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Asked again on each wake: the file's length may have been learned meanwhile.
        auto asked = positionOf(seconds);
        m_asked = asked;
        m_work.notify_one();
        const AVFrame* found = nullptr;
        auto look = lookUp(asked, found);
        if (look == Look::found)
            return av_frame_ref(&picture, found) == 0;
        // Far ahead on the real clock the decoder is behind, and skips ahead by itself (catchUp)
        // to a key frame past the time instead of back to the one before it.
        if (look == Look::before || (look == Look::farAhead && m_waitsForPictures))
            moveTo(asked);
        if (!m_waitsForPictures || m_exhausted || m_stopping) {
            ++m_missed;
            return false;
        }
        m_pictureReady.wait(lock);
    }
}

MovieFilePlayback::Position MovieFilePlayback::positionOf(double seconds) const
{
    seconds = std::max(seconds, 0.0);
    if (!m_durationSeconds || *m_durationSeconds <= 0)
        return { 0, seconds };
    double duration = *m_durationSeconds;
    auto pass = int64_t(std::floor(seconds / duration));
    double within = seconds - double(pass) * duration;
    if (within >= duration) // rounding
        ++pass, within -= duration;
    return { pass, std::max(within, 0.0) };
}

double MovieFilePlayback::secondsBetween(Position from, Position to) const
{
    return double(to.pass - from.pass) * m_durationSeconds.value_or(0) + (to.seconds - from.seconds);
}

bool MovieFilePlayback::startsBy(Position picture, Position time)
{
    return picture.pass < time.pass || (picture.pass == time.pass && picture.seconds <= time.seconds + timeTolerance);
}

// The picture for `asked` when it is decoded; else whether the decoder is on its way there, or
// must go back, or is far behind.
MovieFilePlayback::Look MovieFilePlayback::lookUp(Position asked, const AVFrame*& found) const
{
    auto after = std::find_if(m_pictures.begin(), m_pictures.end(), [&](const Picture& picture) { return !startsBy(picture.position, asked); });
    if (after != m_pictures.begin()) {
        auto shown = std::prev(after);
        // A picture that starts after it, or its nominal length, says it is the one.
        if (after != m_pictures.end() || m_exhausted
            || (shown->position.pass == asked.pass && shown->position.seconds + m_frameInterval > asked.seconds + timeTolerance)) {
            found = shown->frame;
            return Look::found;
        }
        auto reach = startsBy(m_origin, shown->position) ? shown->position : m_origin;
        return secondsBetween(reach, asked) > forwardSeekSeconds ? Look::farAhead : Look::behind;
    }
    if (m_exhausted) {
        found = m_pictures.empty() ? nullptr : m_pictures.front().frame;
        return found ? Look::found : Look::behind;
    }
    // Nothing decoded starts by then. Before the run's start: the decoder must go back, unless the decoder skipped
    // ahead to catch up and the camera's clock has not got there yet.
    if (!startsBy(m_origin, asked))
        return m_runAhead && secondsBetween(asked, m_origin) <= forwardSeekSeconds ? Look::behind : Look::before;
    // After it: a run's first picture starts at its origin, unless the run skipped to a later key
    // frame, or the picture was dropped from behind (a camera asking far behind another).
    if (!m_pictures.empty())
        return m_runAhead ? Look::behind : Look::before;
    return secondsBetween(m_origin, asked) > forwardSeekSeconds ? Look::farAhead : Look::behind;
}

void MovieFilePlayback::moveTo(Position asked)
{
    clearPictures();
    m_moveTo = asked;
    m_origin = asked;
    m_runAhead = false;
    m_work.notify_one();
}

void MovieFilePlayback::run()
{
    pthread_setname_np(pthread_self(), "movie decoder");
    AVFrame* decoded = av_frame_alloc();
    std::unique_lock lock(m_mutex);
    if (!decoded)
        m_exhausted = true;
    while (!m_stopping) {
        if (m_moveTo) {
            auto to = *m_moveTo;
            m_moveTo.reset();
            m_pass = to.pass;
            m_picturesInRun = 0;
            m_runFromStart = to.seconds <= 0;
            lock.unlock();
            m_decoder->seek(to.seconds);
            lock.lock();
            continue;
        }
        if (m_exhausted || !needsPicture()) {
            m_work.wait(lock);
            continue;
        }
        auto beforeDecode = m_beforeDecode;
        lock.unlock();
        if (beforeDecode)
            beforeDecode();
        auto seconds = m_decoder->decodeNext(*decoded);
        auto duration = m_decoder->durationSeconds();
        lock.lock();
        if (m_moveTo)
            continue; // decoded for the run a camera moved away from
        m_durationSeconds = duration;
        // The first picture of a run is always kept (a file's header may give a length shorter
        // than its first picture's time); past the length, the pass is over.
        bool withinLength = seconds && (!m_durationSeconds || *seconds + timeTolerance < *m_durationSeconds);
        if (seconds && (m_picturesInRun == 0 || withinLength))
            keep(*decoded, *seconds);
        else
            endPass(lock);
        if (!m_waitsForPictures && isBehind())
            catchUp(lock);
        m_pictureReady.notify_all();
    }
    av_frame_free(&decoded);
}

bool MovieFilePlayback::needsPicture() const
{
    auto ahead = std::count_if(m_pictures.begin(), m_pictures.end(), [&](const Picture& picture) { return !m_asked || !startsBy(picture.position, *m_asked); });
    return ahead < m_picturesAhead;
}

void MovieFilePlayback::keep(AVFrame& decoded, double seconds)
{
    Position position { m_pass, seconds };
    if (m_picturesInRun == 0 && !m_runAhead && !startsBy(position, m_origin))
        position = m_origin; // a run starts where it was asked to, even at a later key frame
    else if (!m_pictures.empty() && startsBy(position, m_pictures.back().position))
        return; // out of order or twice: a broken file's timestamps
    AVFrame* stored = av_frame_alloc();
    if (!stored)
        return;
    av_frame_move_ref(stored, &decoded);
    m_pictures.push_back({ position, stored });
    ++m_picturesInRun;
    ++m_decoded;
    trim();
}

// At the end of the file (or where it stops decoding): the next pass from the start. A run that
// gave no picture at all (asked past the last picture) is read again from the start; a file
// that gives none from there either gives no more.
void MovieFilePlayback::endPass(std::unique_lock<std::mutex>& lock)
{
    if (m_picturesInRun == 0) {
        if (m_runFromStart) {
            m_exhausted = true;
            return;
        }
        m_runFromStart = true;
    } else {
        m_origin = { ++m_pass, 0 };
        m_picturesInRun = 0;
        m_runFromStart = true;
        m_runAhead = false;
    }
    lock.unlock();
    m_decoder->seek(0);
    lock.lock();
}

// The newest picture is further behind the time asked last than a camera can wait for: the
// machine does not decode as fast as the clock goes.
bool MovieFilePlayback::isBehind() const
{
    return m_asked && !m_moveTo && !m_pictures.empty() && secondsBetween(m_pictures.back().position, *m_asked) > catchUpSeconds;
}

// Decoding on from here would only make pictures already too late: the decoder skips to the
// first key frame a little past the clock instead, and the cameras miss the frames until the
// clock gets there (at the end of the file, the next pass from its start).
void MovieFilePlayback::catchUp(std::unique_lock<std::mutex>& lock)
{
    Position target = *m_asked;
    target.seconds += skipAheadSeconds;
    clearPictures();
    m_picturesInRun = 0;
    m_runAhead = true;
    bool withinLength = !m_durationSeconds || target.seconds < *m_durationSeconds;
    lock.unlock();
    bool skipped = withinLength && m_decoder->skipTo(target.seconds);
    if (!skipped)
        m_decoder->seek(0);
    lock.lock();
    m_pass = skipped ? target.pass : target.pass + 1;
    m_origin = skipped ? target : Position { m_pass, 0 };
    m_runFromStart = !skipped;
    ++m_catchUps;
}

// Drops what lies more than picturesBehind before the picture for the time asked last.
void MovieFilePlayback::trim()
{
    if (!m_asked)
        return;
    auto after = std::find_if(m_pictures.begin(), m_pictures.end(), [&](const Picture& picture) { return !startsBy(picture.position, *m_asked); });
    auto startingBy = size_t(after - m_pictures.begin());
    for (size_t drop = startingBy > picturesBehind + 1 ? startingBy - picturesBehind - 1 : 0; drop > 0; --drop) {
        av_frame_free(&m_pictures.front().frame);
        m_pictures.pop_front();
    }
}

void MovieFilePlayback::clearPictures()
{
    for (auto& picture : m_pictures)
        av_frame_free(&picture.frame);
    m_pictures.clear();
}

}
