/*
 * Grows the byte buffer and reads packed values back. appendRecord and takeRecord frame each
 * record with a 32-bit length, so that one buffer holds records one after another. Every number is
 * read and written with memcpy, as packed values lie unaligned.
 */
#include "engine/sqlite/bulkload/RecordBytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace engine::sqlite {

void ByteBuffer::grow(std::size_t needed) {
    // Doubling keeps appending cheap: from a capacity of 100, needing 101 gives 200, while needing
    // 500 gives 500.
    const std::size_t capacity = std::max(needed, 2 * m_capacity);
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_size > 0) std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}

namespace record_bytes {

namespace {

template <typename T>
T take(const char*& next) {
    T value;
    std::memcpy(&value, next, sizeof value);
    next += sizeof value;
    return value;
}

}  // namespace

void read(std::span<const char> bytes, std::span<StoredView> values) {
    const char* next = bytes.data();
    const char* const end = next + bytes.size();
    while (next < end) {
        // The stored position must lie below values.size(), and a later value of a position
        // overwrites an earlier one.
        StoredView& value = values[take<std::uint32_t>(next)];
        switch (take<Kind>(next)) {
            case Kind::Number:
                value = take<std::int64_t>(next);
                break;
            case Kind::Text: {
                const auto size = take<std::uint32_t>(next);
                // The view points into bytes, which must outlive values.
                value = std::string_view(next, size);
                next += size;
                break;
            }
            case Kind::Null:
                value = std::monostate{};
                break;
        }
    }
}

void appendRecord(ByteBuffer& records, std::span<const char> record) {
    const auto size = static_cast<std::uint32_t>(record.size());
    char* next = put(records.extend(sizeof size + size), size);
    if (size > 0) std::memcpy(next, record.data(), size);  // a record of no value
}

std::span<const char> takeRecord(const char*& next) {
    const auto size = take<std::uint32_t>(next);
    const std::span<const char> record(next, size);
    next += size;
    return record;
}

}  // namespace record_bytes
}  // namespace engine::sqlite
