#include "Classes/Animation/AnimationView.hpp"

#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/Foundation/Timer.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/Screen.hpp"

#include <nlohmann/json.hpp>
#include <rlottie.h>

#include <algorithm>
#include <cmath>

namespace {

// An animation file of ours is a few kilobytes; a file far larger or nested deeper than any
// animation needs is refused before rlottie's recursive parser sees it.
constexpr uint64_t maximumFileSize = 4 * 1024 * 1024;
constexpr int maximumNestingDepth = 64;
// The composition is drawn at its own size in points times the screen's scale, this many pixels
// on its longer side at most.
constexpr double maximumPixelSide = 1024;

// Why the text is not an animation we can play, or nothing when it is one.
std::optional<std::string> whyMalformed(const std::string& text)
{
    bool tooDeep = false;
    auto json = nlohmann::json::parse(text, [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        tooDeep = tooDeep || depth > maximumNestingDepth;
        return !tooDeep;
    }, false);
    if (tooDeep)
        return "nested too deep";
    if (json.is_discarded() || !json.is_object())
        return "not a JSON object";
    auto number = [&](const char* key) { return json.contains(key) && json[key].is_number() ? std::optional(json[key].get<double>()) : std::nullopt; };
    auto frameRate = number("fr"), inPoint = number("ip"), outPoint = number("op"), width = number("w"), height = number("h");
    if (!frameRate || !inPoint || !outPoint || !width || !height)
        return "missing fr, ip, op, w or h";
    if (!(*frameRate > 0 && *frameRate <= 240) || !(*outPoint > *inPoint) || *outPoint - *inPoint > 100000)
        return "no frames to play";
    if (!(*width >= 1 && *height >= 1) || !kit::Bitmap::isValidSize(int64_t(*width), int64_t(*height)))
        return "size out of range";
    if (!json.contains("layers") || !json["layers"].is_array())
        return "no layers";
    return std::nullopt;
}

// Animations are plain names of files in the bundle's Animations folder.
std::optional<std::filesystem::path> animationPath(const kit::Bundle& bundle, const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return std::nullopt;
    auto path = bundle.resourceDirectory() / "Animations" / (name + ".json");
    if (!kit::FileManager::fileExists(path))
        return std::nullopt;
    return path;
}

}

std::shared_ptr<AnimationView> AnimationView::named(const std::string& name, const kit::Bundle& bundle)
{
    auto view = std::make_shared<AnimationView>(name);
    view->load(bundle);
    view->observeBackground();
    return view;
}

AnimationView::AnimationView(std::string name)
    : m_name(std::move(name))
{
}

AnimationView::~AnimationView()
{
    if (m_timer)
        m_timer->invalidate();
    if (m_backgroundObserver)
        kit::NotificationCenter::defaultCenter().removeObserver(m_backgroundObserver);
}

void AnimationView::load(const kit::Bundle& bundle)
{
    auto path = animationPath(bundle, m_name);
    auto size = path ? kit::FileManager::fileSize(*path) : std::nullopt;
    auto text = size && *size <= maximumFileSize ? kit::FileManager::contentsOfFile(*path) : std::nullopt;
    if (!text) {
        kit::Console::print("AnimationView: no animation named '" + m_name + "'" + (size ? " (file too large)" : ""));
        return;
    }
    if (auto why = whyMalformed(*text)) {
        kit::Console::print("AnimationView: animation '" + m_name + "' is malformed (" + *why + ")");
        return;
    }
    // Keyed by the file, so views of one animation share rlottie's parsed model.
    auto animation = rlottie::Animation::loadFromData(*text, path->string(), path->parent_path().string());
    if (!animation || animation->totalFrame() == 0) {
        kit::Console::print("AnimationView: animation '" + m_name + "' is malformed (rlottie cannot play it)");
        return;
    }
    size_t width = 0, height = 0;
    animation->size(width, height);
    m_scale = std::min(kit::Screen::main().scale(), maximumPixelSide / double(std::max(width, height)));
    double fit = m_scale;
    m_pixelWidth = std::max<size_t>(1, size_t(std::lround(double(width) * fit)));
    m_pixelHeight = std::max<size_t>(1, size_t(std::lround(double(height) * fit)));
    m_totalFrames = animation->totalFrame();
    m_frameRate = animation->frameRate();
    m_animation = std::move(animation);
    showFrame(0);
}

void AnimationView::observeBackground()
{
    m_backgroundObserver = kit::NotificationCenter::defaultCenter().addObserver(kit::Application::didEnterBackgroundNotification, nullptr,
        std::weak_ptr(std::static_pointer_cast<AnimationView>(shared_from_this())), &AnimationView::applicationDidEnterBackground);
}

std::optional<size_t> AnimationView::currentFrame() const
{
    return m_shownFrame;
}

void AnimationView::play(Completion completion)
{
    finish(false);
    if (!m_animation) {
        if (completion)
            completion(false);
        return;
    }
    m_completion = std::move(completion);
    m_startFrame = m_shownFrame.value_or(0);
    if (m_startFrame + 1 >= m_totalFrames)
        m_startFrame = 0;
    showFrame(m_startFrame);
    m_startTime = kit::Clock::current()->now();
    auto self = std::static_pointer_cast<AnimationView>(shared_from_this());
    m_timer = kit::Timer::scheduledTimer(kit::Clock::seconds(1 / m_frameRate), true, std::weak_ptr(self), &AnimationView::tick);
}

void AnimationView::pause()
{
    finish(false);
}

void AnimationView::stop()
{
    finish(false);
    if (m_animation)
        showFrame(0);
}

bool AnimationView::isAnimationPlaying() const
{
    return m_timer && m_timer->isValid();
}

void AnimationView::applicationDidEnterBackground(const kit::Notification&)
{
    m_resumeInForeground = isAnimationPlaying();
    pause();
}

void AnimationView::applicationWillEnterForeground(const kit::Notification&)
{
    if (!m_resumeInForeground)
        return;
    m_resumeInForeground = false;
    play();
}

void AnimationView::tick()
{
    // The frame due by the clock, not one per firing: a busy run loop skips frames, never slows.
    // The timer's interval is the frame period cut to whole nanoseconds, so a firing may come a
    // few nanoseconds before its frame is due; a thousandth of a frame of slack absorbs that.
    double elapsed = kit::Clock::toSeconds(kit::Clock::current()->now() - m_startTime);
    auto due = m_startFrame + size_t(std::floor(std::max(0.0, elapsed) * m_frameRate + 1e-3));
    if (m_loopMode == AnimationLoopMode::loop) {
        showFrame(due % m_totalFrames);
        return;
    }
    if (due + 1 < m_totalFrames) {
        showFrame(due);
        return;
    }
    showFrame(m_totalFrames - 1);
    finish(true);
}

void AnimationView::showFrame(size_t frame)
{
    if (m_shownFrame == frame)
        return;
    auto bitmap = kit::Bitmap::create(int(m_pixelWidth), int(m_pixelHeight));
    if (!bitmap)
        return;
    // rlottie draws premultiplied ARGB words: B, G, R, A bytes in memory, the bitmap's own layout.
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(bitmap->data()), m_pixelWidth, m_pixelHeight, bitmap->bytesPerRow());
    m_animation->renderSync(frame, surface);
    m_shownFrame = frame;
    setImage(kit::Image::create(std::move(bitmap), m_scale, kit::ImageOrientation::up, m_name));
}

void AnimationView::finish(bool finished)
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    if (auto completion = std::exchange(m_completion, {}))
        completion(finished);
}

void AnimationView::dumpProperties(nlohmann::json& properties) const
{
    ImageView::dumpProperties(properties);
    properties["animation"] = m_name;
    if (m_shownFrame)
        properties["animationFrame"] = *m_shownFrame;
    properties["playing"] = isAnimationPlaying();
}
