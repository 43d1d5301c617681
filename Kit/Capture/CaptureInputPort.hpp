#pragma once

#include "Kit/Capture/CaptureDevicePosition.hpp"
#include "Kit/Capture/CaptureDeviceType.hpp"
#include "Kit/Media/FormatDescription.hpp"

#include <memory>
#include <optional>

namespace kit {

class CaptureInput;

// One stream of an input: a camera's video, or the sound of one of the microphone's directions.
// Connections join a port to an output or a preview layer. Immutable once made.
class CaptureInputPort {
public:
    CaptureInputPort(std::weak_ptr<CaptureInput> input, MediaType mediaType, std::optional<CaptureDeviceType> sourceDeviceType, CaptureDevicePosition sourceDevicePosition)
        : m_input(std::move(input))
        , m_mediaType(mediaType)
        , m_sourceDeviceType(sourceDeviceType)
        , m_sourceDevicePosition(sourceDevicePosition)
    {
    }

    std::shared_ptr<CaptureInput> input() const { return m_input.lock(); }
    MediaType mediaType() const { return m_mediaType; }
    std::optional<CaptureDeviceType> sourceDeviceType() const { return m_sourceDeviceType; }
    CaptureDevicePosition sourceDevicePosition() const { return m_sourceDevicePosition; }

private:
    std::weak_ptr<CaptureInput> m_input;
    const MediaType m_mediaType;
    const std::optional<CaptureDeviceType> m_sourceDeviceType;
    const CaptureDevicePosition m_sourceDevicePosition;
};

}
