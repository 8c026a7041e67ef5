/*
 * Begins and finishes a record whose values NewRecord::set packs into reused bytes, and refuses
 * one never begun.
 */
#include "engine/sqlite/bulkload/NewRecord.h"

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/text/Messages.h"

namespace engine::sqlite {

void NewRecord::begin() noexcept {
    // Only the size is reset, so later records reuse the buffer's room.
    m_bytes.clear();
    m_active = true;
}

std::span<const char> NewRecord::finish() const {
    requireActive();
    return m_bytes.bytes();
}

void NewRecord::refuseInactive() {
    throw Error(codes::NoNewRecord, messages::noNewRecord());
}

}  // namespace engine::sqlite
