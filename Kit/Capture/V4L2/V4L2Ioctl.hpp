#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/ioctl.h>

namespace kit {

// An ioctl retried when a signal interrupts it; -1 with errno set on failure.
template<typename Argument>
int v4l2Ioctl(int descriptor, unsigned long request, Argument* argument)
{
    int result;
    do {
        result = ::ioctl(descriptor, request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
}

// The reason a call on a camera failed, in the words a person needs: a busy camera says so and
// names the node.
inline std::string v4l2Failure(const std::filesystem::path& node, const char* what, int errorNumber)
{
    if (errorNumber == EBUSY)
        return node.string() + " is busy: another application is using the camera";
    if (errorNumber == ENODEV || errorNumber == ENXIO)
        return node.string() + " is gone: the camera was unplugged";
    return node.string() + ": " + what + " failed (" + std::strerror(errorNumber) + ")";
}

}
