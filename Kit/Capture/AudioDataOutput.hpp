#pragma once

#include "Kit/Capture/CaptureDataOutput.hpp"

namespace kit {

// Delivers a microphone port's audio.
class AudioDataOutput final : public CaptureDataOutput {
};

}
