#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sqlite/values/ValueProbe.h"

namespace vdb {

// One unique index of a target table: the probes whose values make its key, and the key they
// make for the record they last converted.
class UniqueIndexKey {
public:
    // probePositions: for each field of the index, most significant first, the position of the
    // probe that converts that field's value.
    UniqueIndexKey(std::string index, std::vector<std::size_t> probePositions);

    const std::string& index() const noexcept { return m_index; }
    const std::vector<std::size_t>& probePositions() const noexcept { return m_positions; }

    // Makes the key of the values that probes last converted, valid until the next call; false
    // when the key has a field that stores no value, which a unique index (as the engine's)
    // never counts as a duplicate, or a refused value.
    bool make(const std::vector<engine::sqlite::ValueProbe>& probes);
    std::string_view key() const noexcept { return m_key; }

private:
    std::string m_index;
    std::vector<std::size_t> m_positions;
    std::string m_key;  // reused for every record
};

}  // namespace vdb
