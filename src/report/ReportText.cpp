/*
 * Formats wall-clock times as local-time text for reports: an ISO 8601 stamp with a colon in its
 * offset, a clock time with milliseconds, and a stamp that can go into file names, all through
 * formatLocalTime.
 */
#include "report/ReportText.h"

#include <cstdio>

#include "copy/LocalTime.h"

namespace dbcopy {

std::string isoLocalTime(std::chrono::system_clock::time_point time) {
    const std::string text = formatLocalTime(time, "%Y-%m-%dT%H:%M:%S%z");  // offset as +0100
    if (text.size() < 5) return text;
    // Puts the colon before the last two characters, so an offset of "+0100" becomes "+01:00".
    const std::size_t minutes = text.size() - 2;
    return text.substr(0, minutes) + ":" + text.substr(minutes);
}

std::string clockTime(std::chrono::system_clock::time_point time) {
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() %
        1000;
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(milliseconds));
    return formatLocalTime(time, "%H:%M:%S") + fraction;
}

std::string fileStamp(std::chrono::system_clock::time_point time) {
    return formatLocalTime(time, "%Y-%m-%d_%H-%M-%S");
}

}  // namespace dbcopy
