#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// How the baseline moves the records from the source's tables into the target's.
enum class BaselineCopy {
    ByColumn,  // INSERT INTO t(a, b, …) SELECT a, b, … : each value decoded, as a field copy must
    WholeRecords,  // INSERT INTO t SELECT * : SQLite moves whole records without decoding them
};

// One table of the baseline: made empty in the target, filled from the source's table of the
// same name, its indexes created once every table is filled.
struct BaselineTable {
    std::string name;
    std::vector<std::string> columns;   // copied in this order
    std::string createTableSql;         // CREATE TABLE name(…) without indexes
    std::vector<std::string> indexSql;  // CREATE [UNIQUE] INDEX … ON name(…)
};

// The process-wide setting our engine makes before its first connection: SQLite keeps no
// allocation statistics. A program that runs the baseline without our engine calls this before
// any other SQLite call; afterwards SQLite refuses it and nothing changes.
void leaveOutAllocationStatistics();

// Copies every record of tables from the plain SQLite file source into a new file with the
// settings our engine's bulk load uses (16 KiB pages, WAL, synchronous=NORMAL, 8 MiB cache,
// log folded back every 512 pages, SQLite's worker threads left at the default of none): ATTACH,
// one INSERT INTO … SELECT per table into tables without indexes in one transaction, then the
// same indexes created, then closed. The target is removed afterwards. Returns the seconds from
// the ATTACH to the close; throws std::runtime_error when SQLite fails.
double runSqliteBaseline(const std::filesystem::path& source, const std::filesystem::path& target,
                         const std::vector<BaselineTable>& tables, BaselineCopy copy);

}  // namespace bench
