// SQLite's own column-wise copy of the records of a .vdb file, the baseline that
// scripts/bench-instructions.sh counts instructions of:
//
//   vdb_sqlite_baseline SOURCE.vdb TARGET
//
// A .vdb file is an SQLite file: beside the catalog tables vdb_* it holds one SQLite table per
// table of the database, and one SQLite index per index. Those tables are copied into the new
// plain SQLite file TARGET as the import benchmark's baseline copies its own (runSqliteBaseline,
// column by column, in a process without allocation statistics as our engine's), and the same
// indexes are created afterwards; TARGET is removed again.
// Prints how many tables were copied and the seconds taken; exits with 1 when SQLite fails.

#include "SqliteBaseline.h"

#include <sqlite3.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

DatabaseHandle openReadOnly(const std::string& file) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    DatabaseHandle handle(db);
    if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + file);
    return handle;
}

// The first column of every row of sql, with text bound to its one parameter when given.
std::vector<std::string> column(sqlite3* db, const std::string& sql,
                                const std::string& parameter = {}) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    StatementHandle statement(raw);
    if (!parameter.empty()) {
        sqlite3_bind_text(raw, 1, parameter.c_str(), -1, SQLITE_TRANSIENT);
    }
    std::vector<std::string> values;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
    }
    return values;
}

// Every table of the source but the catalog, in the order they were created, with its columns,
// its CREATE TABLE and its indexes' CREATE INDEX as the source holds them.
std::vector<bench::BaselineTable> recordTables(const std::string& source) {
    const DatabaseHandle db = openReadOnly(source);
    const std::string tablesOf =
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'vdb\\_%' "
        "ESCAPE '\\' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rootpage";
    std::vector<bench::BaselineTable> tables;
    for (const std::string& name : column(db.get(), tablesOf)) {
        tables.push_back(
            {name, column(db.get(), "SELECT name FROM pragma_table_info(?) ORDER BY cid", name),
             column(db.get(), "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?",
                    name)
                 .at(0),
             column(db.get(),
                    "SELECT sql FROM sqlite_schema WHERE type = 'index' AND tbl_name = ? "
                    "AND sql IS NOT NULL ORDER BY rootpage",
                    name)});
    }
    if (tables.empty()) throw std::runtime_error("no record tables in " + source);
    return tables;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"SQLite's own column-wise copy of a .vdb file's records"};
    std::string source;
    std::string target;
    cli.add_option("SOURCE", source, "the .vdb file")->required()->check(CLI::ExistingFile);
    cli.add_option("TARGET", target, "the new SQLite file, removed afterwards")->required();
    CLI11_PARSE(cli, argc, argv);

    bench::leaveOutAllocationStatistics();
    try {
        const auto tables = recordTables(source);
        const double seconds =
            bench::runSqliteBaseline(source, target, tables, bench::BaselineCopy::ByColumn);
        std::printf("tables=%zu\nseconds=%.3f\n", tables.size(), seconds);
    } catch (const std::exception& error) {
        std::cerr << "vdb_sqlite_baseline: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
