#pragma once

// Where the capture screen leads.
class CaptureCamRouterProtocol {
public:
    virtual ~CaptureCamRouterProtocol() = default;
    virtual void openSettings() = 0;
};
