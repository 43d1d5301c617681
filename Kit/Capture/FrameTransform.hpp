#pragma once

namespace kit {

// What a connection does to a camera's frame: clockwise quarter turns, then a left-right flip.
struct FrameTransform {
    int quarterTurns { 0 };
    bool mirrored { false };

    bool isIdentity() const { return quarterTurns == 0 && !mirrored; }
    friend bool operator==(const FrameTransform&, const FrameTransform&) = default;
};

}
