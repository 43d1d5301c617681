#pragma once

namespace kit {

// What a storyboard hands an object it makes by class name (the "from a coder" initialisers). It
// carries nothing yet; the storyboard loader gives it the decoded values.
class Coder {
public:
    virtual ~Coder() = default;
};

}
