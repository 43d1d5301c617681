#pragma once

#include <memory>
#include <vector>

namespace kit {

class CaptureInputPort;

// What a capture session takes its streams from.
class CaptureInput : public std::enable_shared_from_this<CaptureInput> {
public:
    virtual ~CaptureInput() = default;
    virtual std::vector<std::shared_ptr<CaptureInputPort>> ports() const = 0;
};

}
