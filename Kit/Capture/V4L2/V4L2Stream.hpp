#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kit {

// A device's frames by memory-mapped streaming: buffers requested (REQBUFS), mapped and queued,
// the stream on; next() waits (poll, with a timeout and a wake-up descriptor) and dequeues one,
// requeue() gives it back to the driver. The destructor turns the stream off and unmaps.
//
// Thread contract: thread-bound to the capture thread once made; borrows the device's descriptor,
// so it goes before the device does.
class V4L2Stream {
public:
    struct Buffer {
        uint32_t index { 0 };
        std::span<const uint8_t> bytes; // valid until requeued
        std::optional<std::chrono::microseconds> monotonicTimestamp;
        uint32_t sequence { 0 };
        bool damaged { false }; // the driver flagged an error: the bytes may be partial
    };
    enum class Wait { frame, timedOut, woken, failed };

    static constexpr int bufferCount = 4;

    // Nothing, with the reason in `error` (EBUSY and ENOSPC named as such), when the stream
    // cannot start.
    static std::unique_ptr<V4L2Stream> start(int descriptor, const std::filesystem::path& node, std::string& error, int* errorNumber = nullptr);
    ~V4L2Stream();
    V4L2Stream(const V4L2Stream&) = delete;
    V4L2Stream& operator=(const V4L2Stream&) = delete;

    // A frame, a timeout, a byte on `wakeDescriptor`, or a failure that ends the stream (the
    // device was unplugged), with the reason in `error`.
    Wait next(int wakeDescriptor, std::chrono::milliseconds timeout, Buffer& buffer, std::string& error);
    bool requeue(uint32_t index);

private:
    struct Mapping {
        void* address;
        size_t length;
    };

    V4L2Stream(int descriptor, std::filesystem::path node);
    bool map(std::string& error, int& errorNumber);
    bool queueAll(std::string& error, int& errorNumber);
    Wait dequeue(Buffer& buffer, std::string& error);

    int m_descriptor;
    std::filesystem::path m_node;
    std::vector<Mapping> m_mappings;
    bool m_streaming { false };
};

}
