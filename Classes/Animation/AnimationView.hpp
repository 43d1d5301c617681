#pragma once

#include "Classes/Animation/AnimationLoopMode.hpp"
#include "Kit/Foundation/Clock.hpp"
#include "Kit/UI/Views/ImageView.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Bundle;
class NotificationObserver;
class Timer;
struct Notification;
}

namespace rlottie {
class Animation;
}

// Plays a Lottie animation file (`<name>.json` in a bundle) with rlottie: while playing, a timer on
// the main run loop draws the frame that is due by the run loop's clock into the view's image,
// which the view shows under its content mode. An animation file that is missing or malformed
// gives a view that shows nothing and one console line. Playback pauses while the application is
// in the background; applicationWillEnterForeground() picks it up again.
// Thread-bound to the main thread.
class AnimationView : public kit::ImageView {
public:
    using Completion = std::function<void(bool finished)>;

    // A view for the animation named `name`, not playing, showing its first frame.
    static std::shared_ptr<AnimationView> named(const std::string& name, const kit::Bundle& bundle);
    ~AnimationView() override;

    std::string className() const override { return "AnimationView"; }
    void dumpProperties(nlohmann::json& properties) const override;

    const std::string& animationName() const { return m_name; }
    bool hasAnimation() const { return m_animation != nullptr; }
    size_t totalFrames() const { return m_totalFrames; }
    double frameRate() const { return m_frameRate; }
    // The frame on display; nothing without an animation.
    std::optional<size_t> currentFrame() const;

    AnimationLoopMode loopMode() const { return m_loopMode; }
    void setLoopMode(AnimationLoopMode mode) { m_loopMode = mode; }

    // Plays from the frame on display (the first after the last one when it ended). The completion
    // runs with true when a single play reaches its end, with false when playback is stopped or
    // replaced first. Without an animation nothing plays and the completion runs with false.
    void play(Completion completion = {});
    // Keeps the frame on display.
    void pause();
    // Back to the first frame.
    void stop();
    bool isAnimationPlaying() const;

    // The platform's will-enter-foreground notification: resumes a playback the background paused.
    void applicationWillEnterForeground(const kit::Notification& note);

    // Public for std::make_shared only; made through named().
    explicit AnimationView(std::string name);

private:
    void load(const kit::Bundle& bundle);
    void observeBackground();
    void applicationDidEnterBackground(const kit::Notification& note);
    void tick();
    void showFrame(size_t frame);
    void finish(bool finished);

    const std::string m_name;
    std::unique_ptr<rlottie::Animation> m_animation;
    size_t m_totalFrames { 0 };
    double m_frameRate { 0 };
    size_t m_pixelWidth { 0 };
    size_t m_pixelHeight { 0 };
    double m_scale { 1 }; // pixels per point of the drawn frames
    std::optional<size_t> m_shownFrame;
    AnimationLoopMode m_loopMode { AnimationLoopMode::playOnce };
    std::shared_ptr<kit::Timer> m_timer;
    // Where the run loop's clock stood at the first frame of this playback.
    kit::Clock::TimePoint m_startTime;
    size_t m_startFrame { 0 };
    Completion m_completion;
    bool m_resumeInForeground { false };
    std::shared_ptr<kit::NotificationObserver> m_backgroundObserver;
};
