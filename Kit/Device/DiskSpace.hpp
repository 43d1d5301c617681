#pragma once

#include <cstdint>
#include <optional>

namespace kit {

// How much the application may still write, when a test or script limits it; nothing means the
// real disk decides. A writer may consult it before it writes.
struct DiskSpace {
    std::optional<uint64_t> bytesAvailable;

    bool isFull() const { return bytesAvailable && *bytesAvailable == 0; }
    friend bool operator==(const DiskSpace&, const DiskSpace&) = default;
};

}
