/*
 * Sorts engine error codes: only two constants count as refusing one record.
 */
#include "copy/RecordRefusal.h"

#include "engine/ErrorCodes.h"

namespace dbcopy {

bool refusesRecord(std::int32_t code) noexcept {
    return code == engine::codes::ValueRefused || code == engine::codes::DuplicateKey;
}

}  // namespace dbcopy
