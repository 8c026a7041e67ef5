#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace engine::sqlite {

// The number of Unicode code points in valid UTF-8 text of any length; -1 when text is not
// valid UTF-8.
std::int64_t codePointCountOfAny(std::string_view text);

// As codePointCountOfAny; inline for an ASCII text of 4 to 16 bytes, the most common field
// value, whose bytes two words that may overlap hold and whose bytes are each one code point.
inline std::int64_t codePointCount(std::string_view text) {
    const auto size = static_cast<std::int64_t>(text.size());
    if (size >= 8 && size <= 16) {
        std::uint64_t first, last;
        std::memcpy(&first, text.data(), sizeof first);
        std::memcpy(&last, text.data() + size - 8, sizeof last);
        if (((first | last) & 0x8080808080808080) == 0) return size;
    } else if (size >= 4 && size < 8) {
        std::uint32_t first, last;
        std::memcpy(&first, text.data(), sizeof first);
        std::memcpy(&last, text.data() + size - 4, sizeof last);
        if (((first | last) & 0x80808080) == 0) return size;
    }
    return codePointCountOfAny(text);
}

}  // namespace engine::sqlite
