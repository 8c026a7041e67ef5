#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Variant.h"

namespace dbcopy {

// A record the target refused, as a copy that goes past it keeps it.
struct RefusedRecord {
    std::int64_t position = 0;  // 1-based, in the order the copy reads the source
    std::int32_t code = 0;      // the engine's error code
    std::string description;
    std::vector<engine::Variant> values;  // the source values of the matched fields, in order
};

// Where a copy that goes past refused records keeps them, one file per table. Used by one table
// copy at a time: beginTable, keep for each record, endTable.
class RejectsStore {
public:
    virtual ~RejectsStore() = default;

    // Begins the file of the refused records of the source table named table, whose values were
    // meant for the target fields named fields; returns the file's path. Throws engine::Error
    // when the file cannot be made.
    virtual std::string beginTable(const std::string& table,
                                   const std::vector<std::string>& fields) = 0;

    // Appends record to the file begun last, on disk before it returns. Throws engine::Error when
    // it cannot be written.
    virtual void keep(const RefusedRecord& record) = 0;

    // Closes the file begun last.
    virtual void endTable() noexcept = 0;
};

}  // namespace dbcopy
