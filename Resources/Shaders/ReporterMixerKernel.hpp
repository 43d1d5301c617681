#pragma once

#include "Kit/Compute/ComputeTypes.hpp"

// The kernel that composes a movie frame: texture 0 is the full-screen frame, texture 1 the PiP
// frame, texture 2 the output (the full-screen frame's size), buffer 0 the MixerParameters.
// Outside the PiP rectangle it copies the full-screen frame; inside it draws the PiP frame scaled
// to cover the rectangle, centred, with the overflow cropped (as the on-screen PiP window shows
// it), filtered bilinearly. It never reads or writes outside a texture, whatever the parameters.
class ReporterMixerKernel {
public:
    static constexpr const char* name = "reporterMixer";
    static kit::KernelDescriptor descriptor();
    static void run(const kit::KernelArguments& arguments, const kit::ThreadRegion& region);
};
