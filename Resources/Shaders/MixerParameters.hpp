#pragma once

// The parameter block of the "reporterMixer" kernel, shared by the kernel and the mixer that
// encodes it: 16 bytes, passed by value as buffer 0.
struct MixerParameters {
    struct Float2 {
        float x = 0;
        float y = 0;
    };
    Float2 pipPosition; // top-left corner of the PiP rectangle, in pixels of the full-screen frame
    Float2 pipSize;     // width and height of the PiP rectangle, in pixels
};

static_assert(sizeof(MixerParameters) == 16, "the kernel reads exactly 16 bytes");
