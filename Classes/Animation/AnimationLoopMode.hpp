#pragma once

// What an animation view does at the end of its animation: stop and hold the last frame, or start
// again from the first.
enum class AnimationLoopMode {
    playOnce,
    loop,
};
