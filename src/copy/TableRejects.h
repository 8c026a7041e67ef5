#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "copy/RejectsStore.h"

namespace engine {
class Error;
}

namespace dbcopy {

class RunLog;

// The records one table copy goes past because the target refused them. Each is kept in the
// run's rejects store; the first kLoggedRefusals get the two error report lines in the log, and
// the table's end gets one line for the others, naming the file.
class TableRejects {
public:
    static constexpr std::int64_t kLoggedRefusals = 10;

    // The refused records of the source table named table.
    TableRejects(RunLog& log, RejectsStore& store, std::string table);

    // Keeps the record at position that error refused, with its source values; fieldNames gives
    // the target fields they were meant for, asked at the table's first refusal only. Throws
    // what the store and the log throw.
    void refuse(const engine::Error& error, std::int64_t position,
                std::vector<engine::Variant> values,
                const std::function<std::vector<std::string>()>& fieldNames);

    // At the table's end, however it ended: closes its file, writes "N weitere abgewiesene
    // Datensätze in DATEI" and tells the observer. Does nothing when no record was refused or
    // when called before. Throws what the log throws.
    void finish();

    std::int64_t count() const noexcept { return m_count; }

private:
    RunLog& m_log;
    RejectsStore& m_store;
    std::string m_table;
    std::string m_file;  // the table's file, once its first record is refused
    std::int64_t m_count = 0;
    bool m_finished = false;
};

}  // namespace dbcopy
