#pragma once

#include <cstdint>

namespace dbcopy {

// Whether an engine error with code is the target's refusal of the one record being stored (a
// value that does not fit its field, a key a unique index already holds), after which the next
// record may still be stored. Every other error (a full disk, an I/O error, a lost file) is not
// about the record.
bool refusesRecord(std::int32_t code) noexcept;

}  // namespace dbcopy
