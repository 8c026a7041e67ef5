#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "copy/CopyMap.h"
#include "copy/TableChoice.h"

namespace dbcopy {

// One source table a run began, as its record keeps it.
struct BegunTable {
    std::string name;               // the source table's name
    std::int32_t targetBefore = 0;  // the target table's records before the run wrote any
    bool finished = false;          // its last record is stored
};

// What a run keeps in its target (engine::Database::SetCopyRecord) so that it can be resumed
// after a cut: where it copies from, with whom and which options, and how far each table got.
struct CopyRecord {
    enum class Emptying { None, Pending, Done };

    std::string source;          // the source's path as the run was given it
    std::string sourceStamp;     // the source's engine::Database::ContentStamp
    std::string user;            // the source login's user name; never a password
    std::int64_t startedAt = 0;  // seconds since the epoch
    Emptying emptying = Emptying::None;
    TableChoice tables;
    CopyMap map;
    bool keepsRejects = false;
    std::int32_t chosenTables = 0;  // the source tables the run copies
    std::vector<BegunTable> begun;  // in the order the run began them
    bool finished = false;          // the run ended normally

    // The record as the target stores it.
    std::string toText() const;
    // The record stored as text; nothing for an empty text or one this program did not write.
    static std::optional<CopyRecord> fromText(const std::string& text);

    // The table named so, or null when the run did not begin it.
    const BegunTable* table(const std::string& name) const;
    BegunTable* table(const std::string& name);
    std::int32_t finishedTables() const;

    // When the run started, as the log shows it: "13.12.2026 16:35" (local time).
    std::string startText() const;
};

// Seconds since the epoch, for CopyRecord::startedAt.
std::int64_t secondsSinceEpoch(std::chrono::system_clock::time_point time);

}  // namespace dbcopy
