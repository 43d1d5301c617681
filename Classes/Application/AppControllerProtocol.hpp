#pragma once

// The root controller's one operation, run once at launch.
class AppControllerProtocol {
public:
    virtual ~AppControllerProtocol() = default;
    virtual void start() = 0;
};
