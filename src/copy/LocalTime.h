#pragma once

#include <chrono>
#include <string>

namespace dbcopy {

// time in this machine's time zone, written with std::strftime's format.
std::string formatLocalTime(std::chrono::system_clock::time_point time, const char* format);

}  // namespace dbcopy
