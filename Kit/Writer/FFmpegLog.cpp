/*
 * Routes FFmpeg's log into a callback that keeps only the latest error-level line of each thread.
 * install sets the level and callback once; takeLastError hands that line out and empties it.
 */
#include "Kit/Writer/FFmpegLog.hpp"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>
#include <utility>

namespace kit {

namespace {

// Written and read by the thread FFmpeg logs on only.
thread_local std::string lastError;

void keepLastError(void* object, int level, const char* format, va_list arguments)
{
    // Larger levels are less severe, so warnings and information are dropped here.
    if (level > AV_LOG_ERROR)
        return;
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(object, level, format, arguments, line, sizeof line, &printPrefix);
    std::string text(line);
    // A line holding only newlines or spaces leaves the earlier error in place.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (!text.empty())
        lastError = std::move(text);
}

}

void FFmpegLog::install()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(keepLastError);
    });
}

std::string FFmpegLog::takeLastError()
{
    return std::exchange(lastError, std::string());
}

}
