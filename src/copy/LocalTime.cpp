#include "copy/LocalTime.h"

#include <ctime>

namespace dbcopy {

std::string formatLocalTime(std::chrono::system_clock::time_point time, const char* format) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);  // the same thread-safe call, its arguments the other way round
#else
    localtime_r(&seconds, &local);
#endif
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

}  // namespace dbcopy
