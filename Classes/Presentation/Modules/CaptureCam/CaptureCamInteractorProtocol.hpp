#pragma once

// The capture module's business logic: the screen's controller does its own capture work, so
// there is none here.
class CaptureCamInteractorProtocol {
public:
    virtual ~CaptureCamInteractorProtocol() = default;
};
