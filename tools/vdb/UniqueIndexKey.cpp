/*
 * Builds one unique index's key by appending each field's stored key, most significant field
 * first.
 */
#include "vdb/UniqueIndexKey.h"

#include <utility>

namespace vdb {

UniqueIndexKey::UniqueIndexKey(std::string index, std::vector<std::size_t> probePositions)
    : m_index(std::move(index)), m_positions(std::move(probePositions)) {}

bool UniqueIndexKey::make(const std::vector<engine::sqlite::ValueProbe>& probes) {
    // Cleared on every call so no part of the previous record's key remains; after false the key
    // is partial and not to be used.
    m_key.clear();
    for (const std::size_t position : m_positions) {
        if (!probes[position].appendStoredKey(m_key)) return false;
    }
    return true;
}

}  // namespace vdb
